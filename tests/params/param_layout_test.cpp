/*
 * Tests planLayout, which turns LayoutInputs (device choice, Wi-Fi type, secure type and nine
 * flags) into one PanelPlan per ParPanel: the rows placed in slot order, each enabled or not, plus
 * whether the panel is enabled and expanded. Parametrised cases render a panel's rows as names
 * through rowsOf and compare them with the expected list. Further tests check that the device
 * choice decides the Wi-Fi and mobile panels, the pixel geometry helpers, and that the paramRows
 * table and every combination of inputs stay consistent with each other.
 */
#include "params/param_layout.h"

#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::parlayout;

namespace {

// The visible rows of a panel as "name" or "name(off)" for a disabled row, top to bottom, each
// named by its first control.
std::string rowsOf(const PanelPlan& plan, ParPanel panel) {
  // Besides building the string, checks that every placed row exists, sits in the right panel, and
  // has a slot equal to its index.
  std::string s;
  for (const RowPlace& r : plan.rows) {
    // The slot is compared with the row's position in the vector: a fourth entry must carry slot
    // 3.
    EXPECT_EQ(r.slot, &r - plan.rows.data()) << "rows must follow each other without gaps";
    if (!s.empty()) s += ' ';
    const ParamRow* row = paramRowOf(r.key);
    // A key with no row is recorded as a failure and left out of the string, so the rest still
    // compares.
    if (!row) {
      ADD_FAILURE() << "the layout places key " << r.key << ", which is no row of the table";
      continue;
    }
    EXPECT_EQ(row->panel, panel) << paramRowName(*row) << " is placed in a panel that does not hold it";
    s += paramRowName(*row);
    if (!r.enabled) s += "(off)";
  }
  return s;
}

// change edits default LayoutInputs; panel picks which plan is rendered and compared with rows.
struct LayoutCase {
  const char* name;
  std::function<void(LayoutInputs&)> change;
  ParPanel panel;
  std::string rows;
};

class LayoutRules : public testing::TestWithParam<LayoutCase> {};

}  // namespace

TEST_P(LayoutRules, VisibleRowsInOrder) {
  const LayoutCase& c = GetParam();
  LayoutInputs in;
  c.change(in);
  // The plans are indexed by the panel's enum value.
  EXPECT_EQ(rowsOf(planLayout(in)[size_t(c.panel)], c.panel), c.rows) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutRules,
    testing::Values(
        LayoutCase{"cable only: Wi-Fi DHCP box disabled", [](LayoutInputs&) {}, ParPanel::Ethernet_Connection,
                   "E_EthConn_Device_Name CB_EthConn_En_DHCP_Cable CB_EthConn_En_DHCP_WiFi(off) CB_EthConn_Enable_DNS "
                   "E_EthConn_Pri_DNS_IP1 E_EthConn_Sec_DNS_IP1"},
        LayoutCase{"Wi-Fi: DHCP box enabled", [](LayoutInputs& i) { i.selectDevice = 1; },
                   ParPanel::Ethernet_Connection,
                   "E_EthConn_Device_Name CB_EthConn_En_DHCP_Cable CB_EthConn_En_DHCP_WiFi CB_EthConn_Enable_DNS "
                   "E_EthConn_Pri_DNS_IP1 E_EthConn_Sec_DNS_IP1"},
        LayoutCase{"mobile: DHCP box disabled", [](LayoutInputs& i) { i.selectDevice = 2; },
                   ParPanel::Ethernet_Connection,
                   "E_EthConn_Device_Name CB_EthConn_En_DHCP_Cable CB_EthConn_En_DHCP_WiFi(off) CB_EthConn_Enable_DNS "
                   "E_EthConn_Pri_DNS_IP1 E_EthConn_Sec_DNS_IP1"},
        LayoutCase{"MQTT plain", [](LayoutInputs&) {}, ParPanel::MQTT,
                   "E_MQTT_Server E_MQTT_Server_Port E_MQTT_Client_ID E_MQTT_Keep_Alive CB_MQTT_Clean_Session "
                   "CB_MQTT_WillFlag CB_MQTT_PublishTopicConnection E_MQTT_Username E_MQTT_Password"},
        LayoutCase{"MQTT will and connection", [](LayoutInputs& i) { i.willFlag = i.publishConnection = true; },
                   ParPanel::MQTT,
                   "E_MQTT_Server E_MQTT_Server_Port E_MQTT_Client_ID E_MQTT_Keep_Alive CB_MQTT_Clean_Session "
                   "CB_MQTT_WillFlag "
                   "E_MQTT_Will_TopicName E_MQTT_Will_Message CB_MQTT_Will_Retained CB_MQTT_Will_QoS "
                   "CB_MQTT_PublishTopicConnection "
                   "E_MQTT_Connection_TopicName E_MQTT_Connection_Message CB_MQTT_Connection_Retained E_MQTT_Username "
                   "E_MQTT_Password"},
        LayoutCase{"Ethernet with cable DHCP", [](LayoutInputs& i) { i.dhcpCable = true; }, ParPanel::Ethernet,
                   "E_Ethernet_IP1(off) E_Ethernet_SM1(off) CB_Ethernet_En_GAT(off)"},
        LayoutCase{"TLS off", [](LayoutInputs& i) { i.tlsServerAuth = i.tlsClientAuth = true; }, ParPanel::TLS,
                   "CB_TLS_Enable"},
        LayoutCase{"TLS on", [](LayoutInputs& i) { i.tlsEnable = true; }, ParPanel::TLS,
                   "CB_TLS_Enable CB_TLS_En_Server_Auth CB_TLS_En_Client_Auth"},
        LayoutCase{"TLS client only", [](LayoutInputs& i) { i.tlsEnable = i.tlsClientAuth = true; }, ParPanel::TLS,
                   "CB_TLS_Enable CB_TLS_En_Server_Auth CB_TLS_En_Client_Auth E_TLS_CA_Cert E_TLS_Client_Cert "
                   "E_TLS_Client_Cert_Key E_TLS_Client_Cert_Key_Pass"},
        LayoutCase{"TLS server only", [](LayoutInputs& i) { i.tlsEnable = i.tlsServerAuth = true; }, ParPanel::TLS,
                   "CB_TLS_Enable CB_TLS_En_Server_Auth E_TLS_Server_Cert CB_TLS_En_Client_Auth"},
        LayoutCase{
            "access point unsecured", [](LayoutInputs& i) { i.dhcpWiFi = true; }, ParPanel::WiFi2,
            "CB_WiFi2_Type E_WiFi2_IP1_IP1 E_WiFi2_IP1_SM1 CB_WiFi2_IP1_En_GAT E_WiFi2_SSID CB_WiFi2_Secure_Type "
            "CB_WiFi2_En_DHCP CB_WiFi2_Max_Client CB_WiFi2_Channel"},
        LayoutCase{"access point WPA with DHCP",
                   [](LayoutInputs& i) {
                     // Secure type 1 shows the password row, and wifiDhcp shows the three DHCP
                     // range rows after the DHCP box.
                     i.wifiSecureType = 1;
                     i.wifiDhcp = true;
                   },
                   ParPanel::WiFi2,
                   "CB_WiFi2_Type E_WiFi2_IP1_IP1 E_WiFi2_IP1_SM1 CB_WiFi2_IP1_En_GAT E_WiFi2_SSID "
                   "CB_WiFi2_Secure_Type E_WiFi2_Password "
                   "CB_WiFi2_En_DHCP E_WiFi2_DHCP_First_IP1 E_WiFi2_DHCP_SM1 E_WiFi2_Lease_Time CB_WiFi2_Max_Client "
                   "CB_WiFi2_Channel"},
        LayoutCase{
            "access point with no secure type chosen", [](LayoutInputs& i) { i.wifiSecureType = -1; }, ParPanel::WiFi2,
            "CB_WiFi2_Type E_WiFi2_IP1_IP1 E_WiFi2_IP1_SM1 CB_WiFi2_IP1_En_GAT E_WiFi2_SSID CB_WiFi2_Secure_Type "
            "CB_WiFi2_En_DHCP CB_WiFi2_Max_Client CB_WiFi2_Channel"},
        LayoutCase{"station",
                   [](LayoutInputs& i) {
                     // As a station, the panel drops the secure type, DHCP and client rows and
                     // shows the password, even with wifiDhcp set.
                     i.wifiType = 1;
                     i.wifiDhcp = true;
                   },
                   ParPanel::WiFi2,
                   "CB_WiFi2_Type E_WiFi2_IP1_IP1 E_WiFi2_IP1_SM1 CB_WiFi2_IP1_En_GAT E_WiFi2_SSID E_WiFi2_Password"},
        LayoutCase{"station with Wi-Fi DHCP",
                   [](LayoutInputs& i) {
                     // dhcpWiFi disables the station's address, mask and gateway rows without
                     // hiding them; on the access point ("unsecured" case) the same flag leaves
                     // them enabled.
                     i.wifiType = 1;
                     i.dhcpWiFi = true;
                   },
                   ParPanel::WiFi2,
                   "CB_WiFi2_Type E_WiFi2_IP1_IP1(off) E_WiFi2_IP1_SM1(off) CB_WiFi2_IP1_En_GAT(off) E_WiFi2_SSID "
                   "E_WiFi2_Password"},
        LayoutCase{"no Wi-Fi type chosen lays out as station", [](LayoutInputs& i) { i.wifiType = -1; },
                   ParPanel::WiFi2,
                   "CB_WiFi2_Type E_WiFi2_IP1_IP1 E_WiFi2_IP1_SM1 CB_WiFi2_IP1_En_GAT E_WiFi2_SSID E_WiFi2_Password"},
        LayoutCase{"one SIM", [](LayoutInputs&) {}, ParPanel::GSM_GPRS,
                   "E_GSM_GPRS_PIN E_GSM_GPRS_APN CB_GSM_GPRS_AuthType E_GSM_GPRS_UserName E_GSM_GPRS_Password "
                   "CB_GSM_GPRS_En_Second_SIM"},
        LayoutCase{"two SIMs", [](LayoutInputs& i) { i.secondSim = true; }, ParPanel::GSM_GPRS,
                   "E_GSM_GPRS_PIN E_GSM_GPRS_APN CB_GSM_GPRS_AuthType E_GSM_GPRS_UserName E_GSM_GPRS_Password "
                   "CB_GSM_GPRS_En_Second_SIM "
                   "E_GSM_GPRS_PIN2 E_GSM_GPRS_APN2 CB_GSM_GPRS_AuthType2 E_GSM_GPRS_UserName2 E_GSM_GPRS_Password2 "
                   "CB_GSM_GPRS_Main_SIM"}),
    [](const testing::TestParamInfo<LayoutCase>& i) { return std::to_string(i.index); });

TEST(LayoutRulesConnectionType, DecidesTheWiFiAndMobilePanels) {
  // position -> {Wi-Fi enabled and expanded, GSM enabled and expanded}
  const std::vector<std::tuple<int, bool, bool>> cases = {
      {0, false, false}, {1, true, false}, {2, false, true}, {-1, false, true}};
  // Device 0 enables neither panel, 1 the Wi-Fi panel, 2 the mobile panel, and -1 counts as
  // mobile.
  for (auto [position, wifi, gsm] : cases) {
    LayoutInputs in;
    in.selectDevice = position;
    const auto plan = planLayout(in);
    const PanelPlan& w = plan[size_t(ParPanel::WiFi2)];
    const PanelPlan& g = plan[size_t(ParPanel::GSM_GPRS)];
    EXPECT_EQ(w.enabled, wifi) << position;
    // For these two panels, expansion is always decided: it follows the enabled state.
    EXPECT_EQ(w.expanded, std::optional<bool>(wifi)) << position;
    EXPECT_EQ(g.enabled, gsm) << position;
    EXPECT_EQ(g.expanded, std::optional<bool>(gsm)) << position;
    // Panels 0 to 6 stay enabled for every device choice and leave their expansion unset.
    for (size_t i = 0; i < 7; ++i) {
      EXPECT_TRUE(plan[i].enabled);
      EXPECT_FALSE(plan[i].expanded.has_value());
    }
  }
}

// captionTop(4) = 12 + 4 × 28 = 124, so captions move 28 pixels per row.
TEST(LayoutRulesGeometry, RowsEvery28PixelsAndPanelFitsTheLastRow) {
  EXPECT_EQ(captionTop(0), 12);
  EXPECT_EQ(inputTop(0), 9);
  EXPECT_EQ(captionTop(4), 124);
  // One row: header, the input's bottom (9 + 21) and 12 pixels.
  EXPECT_EQ(panelHeight(1, 24), 24 + 30 + 12);
  // Four more rows add 4 × 28 = 112 pixels, whatever the header height.
  EXPECT_EQ(panelHeight(5, 24) - panelHeight(1, 24), 4 * 28);
}

// The table of rows: every value of the parameter set has exactly one control, every row's
// first control is the value's own, and whatever the inputs, the layout places only rows of the
// table, each in its own panel, each at most once.
TEST(ParamRows, EveryValueHasOneControlAndTheLayoutPlacesOnlyRowsOfTheTable) {
  // Counts how many controls claim each parameter key; each must end at exactly one.
  std::vector<int> controlsOf(kParamCount, 0);
  std::set<std::string> names;
  int lastPanel = 0;
  for (const ParamRow& r : paramRows()) {
    SCOPED_TRACE(paramRowName(r));
    // Panel numbers never go down along the table.
    EXPECT_GE(int(r.panel), lastPanel) << "rows stand panel by panel";
    lastPanel = int(r.panel);
    EXPECT_TRUE(names.insert(paramRowName(r)).second) << "two rows of one name";
    EXPECT_EQ(paramRowOf(r.key), &r);
    // An address row covers four consecutive keys, key to key + 3.
    const int parts = r.kind == ParamRowKind::Address ? 4 : 1;
    for (int k = r.key; k < r.key + parts; ++k) ++controlsOf[size_t(k)];
    // A check box key and its hint come together or not at all.
    EXPECT_EQ(r.checkKey >= 0, r.checkHint >= 0);
    if (r.checkKey >= 0) {
      EXPECT_EQ(r.kind, ParamRowKind::Address) << "only an address stands behind a check box";
      ++controlsOf[size_t(r.checkKey)];
    }
    // A button exactly when the row is a certificate.
    EXPECT_EQ(r.button != nullptr, r.kind == ParamRowKind::Certificate);
    EXPECT_GE(r.caption, 0);
    EXPECT_GE(r.hint, 0);
  }
  for (int k = 0; k < kParamCount; ++k) EXPECT_EQ(controlsOf[size_t(k)], 1) << paramDef(k).key;

  // Every combination of the inputs that move rows.
  for (int mask = 0; mask < (1 << 9); ++mask)
    for (int device : {-1, 0, 1, 2})
      for (int wifiType : {-1, 0, 1})
        for (int secure : {-1, 0, 1}) {
          LayoutInputs in;
          in.selectDevice = device;
          in.wifiType = wifiType;
          in.wifiSecureType = secure;
          // Bit b of mask sets flags[b], so the loops try 512 × 4 × 3 × 3 = 18432 layouts.
          bool* flags[] = {&in.willFlag,  &in.publishConnection, &in.tlsEnable, &in.tlsServerAuth, &in.tlsClientAuth,
                           &in.dhcpCable, &in.dhcpWiFi,          &in.wifiDhcp,  &in.secondSim};
          for (int b = 0; b < 9; ++b) *flags[b] = mask & (1 << b);
          const auto plan = planLayout(in);
          for (int p = 0; p < kParPanelCount; ++p) {
            // Reset per panel, so a duplicate is caught within one panel's rows.
            std::set<int> placed;
            for (const RowPlace& place : plan[size_t(p)].rows) {
              const ParamRow* row = paramRowOf(place.key);
              ASSERT_TRUE(row) << "key " << place.key << " is no row";
              EXPECT_EQ(int(row->panel), p) << paramRowName(*row);
              EXPECT_TRUE(placed.insert(place.key).second) << paramRowName(*row) << " placed twice";
            }
          }
        }
}
