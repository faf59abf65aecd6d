/*
 * Tests the parameter checks by their first failure and by their full list. Each parametrised case
 * starts from a set that passes every check, applies one change, and expects either no failure or
 * the text index of the first failure; wordFailure must then give exactly that text, with no
 * number attached. The second test puts faults into several groups at once and checks that
 * allParameterFailures reports them in check order, not in the order the values were set, and that
 * checkParameters returns the first of them. The text table has to be built before T or
 * wordFailure is used.
 */
#include "params/param_checks.h"

#include <functional>

#include <gtest/gtest.h>

#include "text/check_words.h"
#include "text/texts.h"

using namespace kv;

namespace {

// Defaults with the one value a new project lacks, so that every check passes.
ParamSet passing() {
  ParamSet p;
  // "0" is inside the accepted range: the first case shows that an empty poll time fails with text
  // 618, and the poll cases show that 10000000 passes while 10000001 fails.
  p.setText(pk::NTP_Poll_Time, QStringLiteral("0"));
  return p;
}

// One row of the table: name only labels failure messages, and change edits the passing set before
// it is checked.
struct CheckCase {
  const char* name;
  std::function<void(ParamSet&)> change;
  int expectedText;  // 0: every check passes
};

class ParameterChecks : public testing::TestWithParam<CheckCase> {
 protected:
  // Runs once before the cases, so every case can word its failure from the built text table.
  static void SetUpTestSuite() { Build_Text_Table(); }
};

// Lets a case write its value as a plain literal, keyed by a pk:: constant.
void set(ParamSet& p, int key, const char* v) { p.setText(key, QString::fromUtf8(v)); }

}  // namespace

TEST_P(ParameterChecks, FirstFailure) {
  const CheckCase& c = GetParam();
  ParamSet p = passing();
  c.change(p);
  // An empty optional means every check passed; otherwise it holds the first failure found.
  const auto f = checkParameters(p);
  if (c.expectedText == 0) {
    // Prints the text index that was not expected, so a failing case names the check that fired.
    EXPECT_FALSE(f.has_value()) << c.name << ": " << (f ? f->textIndex : 0);
  } else {
    ASSERT_TRUE(f.has_value()) << c.name;
    EXPECT_EQ(f->textIndex, c.expectedText) << c.name;
    // With no number in the failure, the worded message is the bare text of the expected index.
    EXPECT_EQ(wordFailure(textTable(), *f), T(c.expectedText)) << c.name;
    // None of these checks attach a number to their failure.
    EXPECT_FALSE(f->number.has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterChecks,
    testing::Values(
        CheckCase{"new project stops at the poll time", [](ParamSet& p) { set(p, pk::NTP_Poll_Time, ""); }, 618},
        CheckCase{"255 passes", [](ParamSet& p) { set(p, pk::Ethernet_IP4, "255"); }, 0},
        CheckCase{"256 fails", [](ParamSet& p) { set(p, pk::Ethernet_IP4, "256"); }, 579},
        CheckCase{"-1 fails", [](ParamSet& p) { set(p, pk::Ethernet_IP3, "-1"); }, 578},
        CheckCase{"empty mask part", [](ParamSet& p) { set(p, pk::Ethernet_SM2, ""); }, 581},
        CheckCase{"pasted address", [](ParamSet& p) { set(p, pk::Ethernet_IP1, "192.168.0.1"); }, 576},
        CheckCase{"trailing blank", [](ParamSet& p) { set(p, pk::Ethernet_SM4, "0 "); }, 583},
        CheckCase{"hex reads as a number", [](ParamSet& p) { set(p, pk::Ethernet_IP1, "0xFF"); }, 0},
        CheckCase{"huge number", [](ParamSet& p) { set(p, pk::Ethernet_IP1, "99999999999999999999"); }, 576},
        CheckCase{"DNS off: letters pass", [](ParamSet& p) { set(p, pk::Eth_Conn_Primary_DNS1, "x"); }, 0},
        CheckCase{"DNS on: primary",
                  [](ParamSet& p) {
                    // The DNS addresses are checked only with DNS on; the "DNS off" case lets
                    // letters through.
                    p.setFlag(pk::Eth_Conn_Enable_DNS, true);
                    set(p, pk::Eth_Conn_Primary_DNS4, "256");
                  },
                  5182},
        CheckCase{"DNS on: secondary",
                  [](ParamSet& p) {
                    p.setFlag(pk::Eth_Conn_Enable_DNS, true);
                    set(p, pk::Eth_Conn_Secondary_DNS3, "x");
                  },
                  5185},
        CheckCase{"DNS before the cable address",
                  [](ParamSet& p) {
                    // Both a secondary DNS part and the cable address are empty, yet the DNS text
                    // 5183 is expected, so the DNS check comes first.
                    p.setFlag(pk::Eth_Conn_Enable_DNS, true);
                    set(p, pk::Eth_Conn_Secondary_DNS1, "");
                    set(p, pk::Ethernet_IP1, "");
                  },
                  5183},
        CheckCase{"gateway off: bad gateway passes", [](ParamSet& p) { set(p, pk::Ethernet_GAT1, "999"); }, 0},
        CheckCase{"gateway on",
                  [](ParamSet& p) {
                    // The gateway is checked only with its box on; with it off, 999 passes.
                    p.setFlag(pk::Ethernet_EN_GAT, true);
                    set(p, pk::Ethernet_GAT2, "999");
                  },
                  585},
        CheckCase{"station with Wi-Fi DHCP: address not tested",
                  [](ParamSet& p) {
                    // Wi-Fi type 1 is the station. With Wi-Fi DHCP on, its own address is not
                    // checked, so "x" passes.
                    p.setIndex(pk::WiFi_Type, 1);
                    p.setFlag(pk::Eth_Conn_DHCP_WiFi, true);
                    set(p, pk::WiFi_IP1, "x");
                  },
                  0},
        CheckCase{"station address",
                  [](ParamSet& p) {
                    // The same "x" without Wi-Fi DHCP fails with 5208.
                    p.setIndex(pk::WiFi_Type, 1);
                    set(p, pk::WiFi_IP1, "x");
                  },
                  5208},
        CheckCase{"station mask",
                  [](ParamSet& p) {
                    p.setIndex(pk::WiFi_Type, 1);
                    set(p, pk::WiFi_SM4, "256");
                  },
                  5215},
        CheckCase{"station gateway off",
                  [](ParamSet& p) {
                    p.setIndex(pk::WiFi_Type, 1);
                    set(p, pk::WiFi_GAT1, "x");
                  },
                  0},
        CheckCase{"station gateway on",
                  [](ParamSet& p) {
                    p.setIndex(pk::WiFi_Type, 1);
                    // The station gateway is checked only with WiFi_EN_Gateway on; without it, "x"
                    // passes.
                    p.setFlag(pk::WiFi_EN_Gateway, true);
                    set(p, pk::WiFi_GAT4, "x");
                  },
                  5219},
        CheckCase{"station: DHCP range not tested",
                  [](ParamSet& p) {
                    p.setIndex(pk::WiFi_Type, 1);
                    // A station does not check the DHCP lease, so 0 passes here, although it fails
                    // on the access point.
                    p.setFlag(pk::WiFi_EN_DHCP, true);
                    set(p, pk::WiFi_Lease_Time, "0");
                  },
                  0},
        CheckCase{"no Wi-Fi type chosen counts as station",
                  [](ParamSet& p) {
                    // Index -1 is checked like a station: WiFi_IP2 "x" fails with the station's
                    // text 5209.
                    p.setIndex(pk::WiFi_Type, -1);
                    set(p, pk::WiFi_IP2, "x");
                  },
                  5209},
        CheckCase{"access point on a cable-only device",
                  [](ParamSet& p) {
                    // Device 0 still checks the access point address: 300 fails with 5188.
                    p.setIndex(pk::Select_Device, 0);
                    set(p, pk::WiFi_IP2, "300");
                  },
                  5188},
        CheckCase{"access point ignores Wi-Fi DHCP choice",
                  [](ParamSet& p) {
                    // On the access point, the Wi-Fi DHCP choice does not skip the checks: an
                    // empty mask part still fails.
                    p.setFlag(pk::Eth_Conn_DHCP_WiFi, true);
                    set(p, pk::WiFi_SM1, "");
                  },
                  5191},
        CheckCase{"access point gateway on",
                  [](ParamSet& p) {
                    p.setFlag(pk::WiFi_EN_Gateway, true);
                    set(p, pk::WiFi_GAT3, "x");
                  },
                  5197},
        CheckCase{"access point DHCP off: lease not tested",
                  [](ParamSet& p) {
                    set(p, pk::WiFi_Lease_Time, "0");
                    set(p, pk::WiFi_DHCP_SM1, "x");
                  },
                  0},
        CheckCase{"DHCP first address",
                  [](ParamSet& p) {
                    // The DHCP range is checked only with WiFi_EN_DHCP on; with it off, lease 0
                    // and mask "x" pass.
                    p.setFlag(pk::WiFi_EN_DHCP, true);
                    set(p, pk::WiFi_DHCP_First_IP4, "256");
                  },
                  5202},
        CheckCase{"DHCP mask",
                  [](ParamSet& p) {
                    p.setFlag(pk::WiFi_EN_DHCP, true);
                    set(p, pk::WiFi_DHCP_SM1, "");
                  },
                  5203},
        CheckCase{"lease 0",
                  [](ParamSet& p) {
                    // The lease bounds: 0 and 100000000 fail with 5207, and 99999999 passes.
                    p.setFlag(pk::WiFi_EN_DHCP, true);
                    set(p, pk::WiFi_Lease_Time, "0");
                  },
                  5207},
        CheckCase{"lease 99999999",
                  [](ParamSet& p) {
                    p.setFlag(pk::WiFi_EN_DHCP, true);
                    set(p, pk::WiFi_Lease_Time, "99999999");
                  },
                  0},
        CheckCase{"lease 100000000",
                  [](ParamSet& p) {
                    p.setFlag(pk::WiFi_EN_DHCP, true);
                    set(p, pk::WiFi_Lease_Time, "100000000");
                  },
                  5207},
        CheckCase{"poll 10000000", [](ParamSet& p) { set(p, pk::NTP_Poll_Time, "10000000"); }, 0},
        CheckCase{"poll 10000001", [](ParamSet& p) { set(p, pk::NTP_Poll_Time, "10000001"); }, 618},
        CheckCase{"time-out 100000", [](ParamSet& p) { set(p, pk::J1939_TIMEOUT, "100000"); }, 0},
        CheckCase{"time-out 100001", [](ParamSet& p) { set(p, pk::J1939_TIMEOUT, "100001"); }, 1851},
        CheckCase{"device ID 255", [](ParamSet& p) { set(p, pk::J1939_Device_ID, "255"); }, 0},
        CheckCase{"device ID 256", [](ParamSet& p) { set(p, pk::J1939_Device_ID, "256"); }, 1852},
        CheckCase{"untested values",
                  [](ParamSet& p) {
                    set(p, pk::MQTT_Server_Port, "x");
                    set(p, pk::WiFi_IP2_IP1, "x");
                    set(p, pk::MQTT_Keep_Alive, "x");
                    set(p, pk::MQTT_ASync_Send_Time, "x");
                    set(p, pk::GSM_GPRS_PIN, "abc");
                  },
                  0}),
    [](const testing::TestParamInfo<CheckCase>& i) { return std::to_string(i.index); });

TEST(ParameterChecksOrder, EveryFailureInCheckOrderAndTheFirstFirst) {
  Build_Text_Table();
  // An empty poll time is one more failure in the list (618).
  ParamSet p;  // NTP empty
  // One fault per check group, set out of check order: the device ID is set before the time-out,
  // yet its failure comes after it.
  p.setFlag(pk::Eth_Conn_Enable_DNS, true);
  p.setText(pk::Eth_Conn_Secondary_DNS2, QStringLiteral("x"));
  p.setText(pk::Ethernet_IP2, QStringLiteral("x"));
  p.setText(pk::Ethernet_SM1, QStringLiteral("x"));
  p.setFlag(pk::WiFi_EN_DHCP, true);
  p.setText(pk::WiFi_Lease_Time, QString());
  p.setText(pk::WiFi_IP4, QStringLiteral("x"));
  p.setText(pk::J1939_Device_ID, QStringLiteral("-5"));
  // "1e3" fails with 1851 although 1000 is under the 100000 limit, so exponent form is not read as
  // a number, while the hex case shows that "0xFF" is.
  p.setText(pk::J1939_TIMEOUT, QStringLiteral("1e3"));
  std::vector<int> got;
  for (const CheckFailure& f : allParameterFailures(p)) got.push_back(f.textIndex);
  // Secondary DNS 2 (5184), cable IP2 (577) and SM1 (580), access point IP4 (5190), lease (5207),
  // poll time (618), time-out (1851), device ID (1852).
  EXPECT_EQ(got, (std::vector<int>{5184, 577, 580, 5190, 5207, 618, 1851, 1852}));
  // checkParameters gives the first entry of the full list.
  EXPECT_EQ(checkParameters(p)->textIndex, 5184);
  EXPECT_EQ(wordFailure(textTable(), *checkParameters(p)),
            "Error DNS (Wi-Fi Connection)!! DNS 2 must be between 0 and 255");
  // A passing set yields an empty list, matching checkParameters returning nothing for it.
  EXPECT_TRUE(allParameterFailures(passing()).empty());
}
