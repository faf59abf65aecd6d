/*
 * Turns a parameter set's lists and check boxes into a plan of visible rows for each panel.
 * LayoutInputs::from reads those values. planLayout then stacks each panel's rows in order, giving
 * each added row the next slot, and marks rows, and the Wi-Fi and GSM panels, enabled or not.
 * parPanelRows groups the static row table by panel once. The J1939, Ethernet, NTP and GSM panels
 * take their rows from it, so their order follows that table.
 */
#include "params/param_layout.h"

namespace kv {

const std::array<const char*, kParPanelCount>& parPanelNames() {
  // Indexed by size_t(panel) like the other per-panel arrays, so the order must follow ParPanel.
  static const std::array<const char*, kParPanelCount> names = {"CP_Select_Device", "CP_Ethernet_Connection",
                                                                "CP_J1939",         "CP_MQTT",
                                                                "CP_Ethernet",      "CP_TLS",
                                                                "CP_NTP",           "CP_WiFi2",
                                                                "CP_GSM_GPRS"};
  return names;
}

const std::vector<int>& parPanelRows(ParPanel panel) {
  // Built once on the first call, each panel's keys in the order of paramRows.
  static const std::array<std::vector<int>, kParPanelCount> rows = [] {
    std::array<std::vector<int>, kParPanelCount> out;
    for (const ParamRow& r : paramRows()) out[size_t(r.panel)].push_back(r.key);
    return out;
  }();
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

// Linear search; null when the row is not visible in this plan.
const RowPlace* PanelPlan::find(int key) const {
  for (const RowPlace& r : rows)
    if (r.key == key) return &r;
  return nullptr;
}

namespace {

// Collects visible rows; each takes the next slot.
struct Stack {
  PanelPlan& plan;
  // The slot is the number of rows already added, so hidden rows leave no gaps: with the will flag
  // off, the publish-on-connection row takes slot 6; with it on, slot 10.
  void add(int key, bool enabled = true) { plan.rows.push_back({key, int(plan.rows.size()), enabled}); }
};

}  // namespace

std::array<PanelPlan, kParPanelCount> planLayout(const LayoutInputs& in) {
  std::array<PanelPlan, kParPanelCount> out;
  // Stack holds a reference into out, so rows land straight in the returned array.
  auto panel = [&](ParPanel p) { return Stack{out[size_t(p)]}; };

  panel(ParPanel::Select_Device).add(pk::Select_Device);

  {
    Stack s = panel(ParPanel::Ethernet_Connection);
    s.add(pk::Eth_Conn_Device_Name);
    s.add(pk::Eth_Conn_DHCP_Cable);
    // The Wi-Fi DHCP choice means something only with Wi-Fi; its mark is kept either way.
    s.add(pk::Eth_Conn_DHCP_WiFi, !(in.selectDevice == 0 || in.selectDevice == 2));
    s.add(pk::Eth_Conn_Enable_DNS);
    s.add(pk::Eth_Conn_Primary_DNS1);
    s.add(pk::Eth_Conn_Secondary_DNS1);
  }
  for (int r : parPanelRows(ParPanel::J1939)) panel(ParPanel::J1939).add(r);
  {
    Stack s = panel(ParPanel::MQTT);
    // MQTT rows are listed by hand, so table rows from MQTT_ASync_Send_Time to
    // MQTT_Reprogram_Value are never placed.
    for (int r : {pk::MQTT_Server_URL, pk::MQTT_Server_Port, pk::MQTT_Client_ID, pk::MQTT_Keep_Alive,
                  pk::MQTT_Clean_Session, pk::MQTT_WillFlag})
      s.add(r);
    if (in.willFlag)
      for (int r : {pk::MQTT_Will_Topic_Name, pk::MQTT_Will_Message, pk::MQTT_Will_Retained, pk::MQTT_Will_QoS})
        s.add(r);
    s.add(pk::MQTT_PublishTopicConnection);
    if (in.publishConnection)
      for (int r : {pk::MQTT_Connection_Topic_Name, pk::MQTT_Connection_Message, pk::MQTT_Connection_Retained})
        s.add(r);
    s.add(pk::MQTT_Username);
    s.add(pk::MQTT_Password);
  }
  {
    Stack s = panel(ParPanel::Ethernet);
    // Cable DHCP disables every row of the Ethernet panel but hides none.
    for (int r : parPanelRows(ParPanel::Ethernet)) s.add(r, !in.dhcpCable);
  }
  {
    Stack s = panel(ParPanel::TLS);
    s.add(pk::TLS_Enable);
    if (in.tlsEnable) {
      s.add(pk::TLS_En_Server_Auth);
      if (in.tlsServerAuth) s.add(pk::TLS_Server_Auth_Certificate);
      s.add(pk::TLS_En_Client_Auth);
      if (in.tlsClientAuth)
        for (int r : {pk::TLS_Client_CA_Certificate, pk::TLS_Client_Auth_Certificate, pk::TLS_Client_Auth_Key,
                      pk::TLS_Client_Auth_Key_Password})
          s.add(r);
    }
  }
  for (int r : parPanelRows(ParPanel::NTP)) panel(ParPanel::NTP).add(r);
  {
    Stack s = panel(ParPanel::WiFi2);
    s.add(pk::WiFi_Type);
    if (in.wifiType == 0) {
      // Access Point: the address block stays enabled (the Wi-Fi DHCP choice is a Station matter).
      for (int r : {pk::WiFi_IP1, pk::WiFi_SM1, pk::WiFi_GAT1, pk::WiFi_SSID, pk::WiFi_Secure_Type}) s.add(r);
      // The password row shows only for a secure type of 1 or more.
      if (in.wifiSecureType >= 1) s.add(pk::WiFi_PWD);
      s.add(pk::WiFi_EN_DHCP);
      if (in.wifiDhcp)
        for (int r : {pk::WiFi_DHCP_First_IP1, pk::WiFi_DHCP_SM1, pk::WiFi_Lease_Time}) s.add(r);
      s.add(pk::WiFi_Max_Client);
      s.add(pk::WiFi_Channel);
    } else {
      // Station mode: the address rows stay visible but are disabled under Wi-Fi DHCP; SSID and
      // password always show.
      for (int r : {pk::WiFi_IP1, pk::WiFi_SM1, pk::WiFi_GAT1}) s.add(r, !in.dhcpWiFi);
      s.add(pk::WiFi_SSID);
      s.add(pk::WiFi_PWD);
    }
  }
  {
    Stack s = panel(ParPanel::GSM_GPRS);
    const auto& rows = parPanelRows(ParPanel::GSM_GPRS);
    // Without a second SIM only the first six table rows show, up to and including the second-SIM
    // check box; the second block and the main-SIM choice need it.
    const size_t shown = in.secondSim ? rows.size() : 6;
    for (size_t i = 0; i < shown; ++i) s.add(rows[i]);
  }

  PanelPlan& wifi = out[size_t(ParPanel::WiFi2)];
  PanelPlan& gsm = out[size_t(ParPanel::GSM_GPRS)];
  // Wi-Fi is enabled only for selectDevice 1, GSM for any value but 0 and 1. Each is expanded
  // exactly when enabled; other panels leave expanded unset.
  wifi.enabled = in.selectDevice == 1;
  gsm.enabled = in.selectDevice != 0 && in.selectDevice != 1;
  wifi.expanded = wifi.enabled;
  gsm.expanded = gsm.enabled;
  return out;
}

}  // namespace kv
