/*
 * Builds the range tests that apply to a parameter set and runs them. applicableParameterChecks
 * picks which address parts and numeric fields are tested, from the flags and the Wi-Fi type, and
 * tags each with a step and the text to report. checkParameters stops at the first failing test;
 * allParameterFailures collects them all. Both then scan every key for characters the XML file
 * cannot store, so those failures always come after the range failures.
 */
#include "params/param_checks.h"

#include "common/intreader.h"
#include "common/xml.h"
#include "text/text_ids.h"

namespace kv {

namespace {

// Adds the tests of four consecutive keys (an address, part 1 to part 4) with consecutive texts.
void address(std::vector<ParamRangeCheck>& out, int step, int firstKey, int firstText) {
  // Relies on the four parts' keys and texts being consecutive: key K yields tests of K to K+3,
  // each in 0..255.
  for (int part = 0; part < 4; ++part) out.push_back({step, firstKey + part, 0, 255, firstText + part});
}

// Only the text is set; column and arguments keep their defaults.
CheckFailure failureOf(const ParamRangeCheck& c) {
  CheckFailure f;
  f.textIndex = c.textIndex;
  return f;
}

bool fails(const ParamSet& p, const ParamRangeCheck& c) {
  // Every minimum here is 0 or more, so a non-number read as -1 always fails; an empty lease time
  // fails its minimum of 1.
  const qint64 v = readIntOr(p.text(c.key), -1);
  return v < c.min || v > c.max;
}

}  // namespace

std::vector<ParamRangeCheck> applicableParameterChecks(const ParamSet& p) {
  std::vector<ParamRangeCheck> out;
  // 1: DNS, only when it is enabled.
  if (p.flag(pk::Eth_Conn_Enable_DNS)) {
    address(out, 1, pk::Eth_Conn_Primary_DNS1, Txt::ErrorDNSCableConnectionDNS1);
    address(out, 1, pk::Eth_Conn_Secondary_DNS1, Txt::ErrorDNSWiFiConnectionDNS1);
  }
  // 2, 3: the cable address and mask always, the gateway when it is enabled.
  address(out, 2, pk::Ethernet_IP1, Txt::ErrorEthernetIPAddress1);
  address(out, 2, pk::Ethernet_SM1, Txt::ErrorEthernetSubNetMask1);
  if (p.flag(pk::Ethernet_EN_GAT)) address(out, 3, pk::Ethernet_GAT1, Txt::ErrorEthernetGatewayIP1);
  // 4: the Wi-Fi block by mode, whatever the connection type (the values are sent in any case).
  const bool accessPoint = p.index(pk::WiFi_Type) == 0;
  if (!accessPoint && !p.flag(pk::Eth_Conn_DHCP_WiFi)) {
    address(out, 4, pk::WiFi_IP1, Txt::ErrorWiFiIPAddress1IPAddress1);
    address(out, 4, pk::WiFi_SM1, Txt::ErrorWiFiIPAddress1SubNetMask1);
    if (p.flag(pk::WiFi_EN_Gateway)) address(out, 4, pk::WiFi_GAT1, Txt::ErrorWiFiIPAddress1Gateway1);
  } else if (accessPoint) {
    address(out, 4, pk::WiFi_IP1, Txt::ErrorWiFiIPAddress1Must);
    address(out, 4, pk::WiFi_SM1, Txt::ErrorWiFiSubNetMask1);
    if (p.flag(pk::WiFi_EN_Gateway)) address(out, 4, pk::WiFi_GAT1, Txt::ErrorWiFiGateway1Must);
    if (p.flag(pk::WiFi_EN_DHCP)) {
      address(out, 4, pk::WiFi_DHCP_First_IP1, Txt::ErrorWiFiDHCPFirstIPAddress1);
      address(out, 4, pk::WiFi_DHCP_SM1, Txt::ErrorWiFiDHCPSUBNETMask1);
      out.push_back({4, pk::WiFi_Lease_Time, 1, 99999999, Txt::ErrorWiFiLeaseTimeMust});
    }
  }
  // Steps 5 to 7 apply whatever the flags.
  out.push_back({5, pk::NTP_Poll_Time, 0, 10000000, Txt::ErrorNTPPollTimeMust});
  out.push_back({6, pk::J1939_TIMEOUT, 0, 100000, Txt::ErrorJ1939TimeOutMustBe});
  out.push_back({7, pk::J1939_Device_ID, 0, 255, Txt::ErrorJ1939DeviceIDJ1939});
  return out;
}

namespace {

// Every value that ParGen.xml cannot hold: a control character makes the file unreadable.
void unstorableValues(const ParamSet& p, std::vector<CheckFailure>& out, bool firstOnly) {
  // With firstOnly the loop condition ends the scan after the first hit.
  for (int key = 0; key < kParamCount && !(firstOnly && !out.empty()); ++key)
    if (auto ch = xml::unstorableCharacter(p.text(key))) {
      CheckFailure f;
      f.textIndex = Txt::TheFieldHoldsAControl;
      f.column = key;
      // The arguments are the key's name from paramDef and the code of the offending character.
      f.args = {QString(QLatin1String(paramDef(key).key)), qint64(*ch)};
      out.push_back(f);
    }
}

}  // namespace

std::optional<CheckFailure> checkParameters(const ParamSet& p) {
  for (const ParamRangeCheck& c : applicableParameterChecks(p))
    if (fails(p, c)) return failureOf(c);
  std::vector<CheckFailure> found;
  unstorableValues(p, found, true);
  if (!found.empty()) return found.front();
  return std::nullopt;
}

std::vector<CheckFailure> allParameterFailures(const ParamSet& p) {
  std::vector<CheckFailure> out;
  for (const ParamRangeCheck& c : applicableParameterChecks(p))
    if (fails(p, c)) out.push_back(failureOf(c));
  unstorableValues(p, out, false);
  return out;
}

}  // namespace kv
