#include "params/param_layout.h"

namespace kv {

const std::array<const char*, kParPanelCount>& parPanelNames() {
  static const std::array<const char*, kParPanelCount> names = {
      "CP_Select_Device", "CP_Ethernet_Connection", "CP_J1939", "CP_MQTT", "CP_Ethernet",
      "CP_TLS",           "CP_NTP",                 "CP_WiFi2", "CP_GSM_GPRS"};
  return names;
}

const std::vector<const char*>& parPanelRows(ParPanel panel) {
  static const std::array<std::vector<const char*>, kParPanelCount> rows = {{
      {"CB_Select_Device_Device"},
      {"E_EthConn_Device_Name", "CB_EthConn_En_DHCP_Cable", "CB_EthConn_En_DHCP_WiFi",
       "CB_EthConn_Enable_DNS", "E_EthConn_Pri_DNS_IP1", "E_EthConn_Sec_DNS_IP1"},
      {"CB_J1939_Baudrate", "E_J1939_TimeOut", "CB_J1939_Enable_Peer_To_Peer", "E_J1939_ID_Device"},
      {"E_MQTT_Server", "E_MQTT_Server_Port", "E_MQTT_Client_ID", "E_MQTT_Keep_Alive",
       "CB_MQTT_Clean_Session", "CB_MQTT_WillFlag", "E_MQTT_Will_TopicName", "E_MQTT_Will_Message",
       "CB_MQTT_Will_Retained", "CB_MQTT_Will_QoS", "CB_MQTT_PublishTopicConnection",
       "E_MQTT_Connection_TopicName", "E_MQTT_Connection_Message", "CB_MQTT_Connection_Retained",
       "E_MQTT_Username", "E_MQTT_Password", "E_MQTT_ASync_Send_Time", "E_MQTT_TopicDALIAns",
       "CB_MQTT_Enable_ReProgram", "E_MQTT_Reprogram_Topic", "E_MQTT_Reproram_Value"},
      {"E_Ethernet_IP1", "E_Ethernet_SM1", "CB_Ethernet_En_GAT"},
      {"CB_TLS_Enable", "CB_TLS_En_Server_Auth", "E_TLS_Server_Cert", "CB_TLS_En_Client_Auth",
       "E_TLS_CA_Cert", "E_TLS_Client_Cert", "E_TLS_Client_Cert_Key", "E_TLS_Client_Cert_Key_Pass"},
      {"E_NTP_Server_URL", "E_NTP_Poll_Time"},
      {"CB_WiFi2_Type", "E_WiFi2_IP1_IP1", "E_WiFi2_IP1_SM1", "CB_WiFi2_IP1_En_GAT", "E_WiFi2_SSID",
       "CB_WiFi2_Secure_Type", "E_WiFi2_Password", "CB_WiFi2_En_DHCP", "E_WiFi2_DHCP_First_IP1",
       "E_WiFi2_DHCP_SM1", "E_WiFi2_Lease_Time", "CB_WiFi2_Max_Client", "CB_WiFi2_Channel",
       "E_WiFi2_IP2_IP1", "E_WiFi2_IP2_SM1", "CB_WiFi2_IP2_En_GAT"},
      {"E_GSM_GPRS_PIN", "E_GSM_GPRS_APN", "CB_GSM_GPRS_AuthType", "E_GSM_GPRS_UserName",
       "E_GSM_GPRS_Password", "CB_GSM_GPRS_En_Second_SIM", "E_GSM_GPRS_PIN2", "E_GSM_GPRS_APN2",
       "CB_GSM_GPRS_AuthType2", "E_GSM_GPRS_UserName2", "E_GSM_GPRS_Password2",
       "CB_GSM_GPRS_Main_SIM"},
  }};
  return rows[size_t(panel)];
}

LayoutInputs LayoutInputs::from(const ParamSet& p) {
  LayoutInputs in;
  in.selectDevice = p.index(pk::Select_Device);
  in.wifiType = p.index(pk::WiFi_Type);
  in.wifiSecureType = p.index(pk::WiFi_Secure_Type);
  in.willFlag = p.flag(pk::MQTT_WillFlag);
  in.publishConnection = p.flag(pk::MQTT_PublishTopicConnection);
  in.tlsEnable = p.flag(pk::TLS_Enable);
  in.tlsServerAuth = p.flag(pk::TLS_En_Server_Auth);
  in.tlsClientAuth = p.flag(pk::TLS_En_Client_Auth);
  in.dhcpCable = p.flag(pk::Eth_Conn_DHCP_Cable);
  in.dhcpWiFi = p.flag(pk::Eth_Conn_DHCP_WiFi);
  in.wifiDhcp = p.flag(pk::WiFi_EN_DHCP);
  in.secondSim = p.flag(pk::GSM_GPRS_ENABLE_SECOND_SIM);
  return in;
}

const RowPlace* PanelPlan::find(std::string_view row) const {
  for (const RowPlace& r : rows)
    if (r.row == row) return &r;
  return nullptr;
}

namespace {

// Collects visible rows; each takes the next slot.
struct Stack {
  PanelPlan& plan;
  void add(const char* row, bool enabled = true) { plan.rows.push_back({row, int(plan.rows.size()), enabled}); }
};

}  // namespace

std::array<PanelPlan, kParPanelCount> planLayout(const LayoutInputs& in) {
  std::array<PanelPlan, kParPanelCount> out;
  auto panel = [&](ParPanel p) { return Stack{out[size_t(p)]}; };

  panel(ParPanel::Select_Device).add("CB_Select_Device_Device");

  {
    Stack s = panel(ParPanel::Ethernet_Connection);
    s.add("E_EthConn_Device_Name");
    s.add("CB_EthConn_En_DHCP_Cable");
    // The Wi-Fi DHCP choice means something only with Wi-Fi; its mark is kept either way.
    s.add("CB_EthConn_En_DHCP_WiFi", !(in.selectDevice == 0 || in.selectDevice == 2));
    s.add("CB_EthConn_Enable_DNS");
    s.add("E_EthConn_Pri_DNS_IP1");
    s.add("E_EthConn_Sec_DNS_IP1");
  }
  for (const char* r : parPanelRows(ParPanel::J1939)) panel(ParPanel::J1939).add(r);
  {
    Stack s = panel(ParPanel::MQTT);
    for (const char* r : {"E_MQTT_Server", "E_MQTT_Server_Port", "E_MQTT_Client_ID",
                          "E_MQTT_Keep_Alive", "CB_MQTT_Clean_Session", "CB_MQTT_WillFlag"})
      s.add(r);
    if (in.willFlag)
      for (const char* r : {"E_MQTT_Will_TopicName", "E_MQTT_Will_Message", "CB_MQTT_Will_Retained",
                            "CB_MQTT_Will_QoS"})
        s.add(r);
    s.add("CB_MQTT_PublishTopicConnection");
    if (in.publishConnection)
      for (const char* r : {"E_MQTT_Connection_TopicName", "E_MQTT_Connection_Message",
                            "CB_MQTT_Connection_Retained"})
        s.add(r);
    s.add("E_MQTT_Username");
    s.add("E_MQTT_Password");
  }
  {
    Stack s = panel(ParPanel::Ethernet);
    for (const char* r : parPanelRows(ParPanel::Ethernet)) s.add(r, !in.dhcpCable);
  }
  {
    Stack s = panel(ParPanel::TLS);
    s.add("CB_TLS_Enable");
    if (in.tlsEnable) {
      s.add("CB_TLS_En_Server_Auth");
      if (in.tlsServerAuth) s.add("E_TLS_Server_Cert");
      s.add("CB_TLS_En_Client_Auth");
      if (in.tlsClientAuth)
        for (const char* r : {"E_TLS_CA_Cert", "E_TLS_Client_Cert", "E_TLS_Client_Cert_Key",
                              "E_TLS_Client_Cert_Key_Pass"})
          s.add(r);
    }
  }
  for (const char* r : parPanelRows(ParPanel::NTP)) panel(ParPanel::NTP).add(r);
  {
    Stack s = panel(ParPanel::WiFi2);
    s.add("CB_WiFi2_Type");
    if (in.wifiType == 0) {
      // Access Point: the address block stays enabled (the Wi-Fi DHCP choice is a Station matter).
      for (const char* r : {"E_WiFi2_IP1_IP1", "E_WiFi2_IP1_SM1", "CB_WiFi2_IP1_En_GAT",
                            "E_WiFi2_SSID", "CB_WiFi2_Secure_Type"})
        s.add(r);
      if (in.wifiSecureType >= 1) s.add("E_WiFi2_Password");
      s.add("CB_WiFi2_En_DHCP");
      if (in.wifiDhcp)
        for (const char* r : {"E_WiFi2_DHCP_First_IP1", "E_WiFi2_DHCP_SM1", "E_WiFi2_Lease_Time"})
          s.add(r);
      s.add("CB_WiFi2_Max_Client");
      s.add("CB_WiFi2_Channel");
    } else {
      for (const char* r : {"E_WiFi2_IP1_IP1", "E_WiFi2_IP1_SM1", "CB_WiFi2_IP1_En_GAT"})
        s.add(r, !in.dhcpWiFi);
      s.add("E_WiFi2_SSID");
      s.add("E_WiFi2_Password");
    }
  }
  {
    Stack s = panel(ParPanel::GSM_GPRS);
    const auto& rows = parPanelRows(ParPanel::GSM_GPRS);
    const size_t shown = in.secondSim ? rows.size() : 6;
    for (size_t i = 0; i < shown; ++i) s.add(rows[i]);
  }

  PanelPlan& wifi = out[size_t(ParPanel::WiFi2)];
  PanelPlan& gsm = out[size_t(ParPanel::GSM_GPRS)];
  wifi.enabled = in.selectDevice == 1;
  gsm.enabled = in.selectDevice != 0 && in.selectDevice != 1;
  wifi.expanded = wifi.enabled;
  gsm.expanded = gsm.enabled;
  return out;
}

}  // namespace kv
