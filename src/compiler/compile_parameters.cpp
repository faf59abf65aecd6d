// The parameter step: ParGen.xml into the parameter block, the connection part of the MQTT record
// set and the J1939 delete time-out.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/xml.h"
#include "common/text_decode.h"
#include "compiler/certificate_value.h"
#include "compiler/compile_text.h"
#include "compiler/compiler.h"
#include "params/param_set.h"

namespace kv {

using namespace compile;

namespace {

// The keys of ParGen.xml: child elements of the root, found by name (the first of each name
// counts, as in the parameter window); the value is the element's text.
class ParGenReader {
 public:
  // Non-element nodes and names that paramIndex does not know (a negative index) are skipped. A
  // repeated name keeps its first element.
  explicit ParGenReader(pugi::xml_node root) {
    for (pugi::xml_node e = root.first_child(); e; e = e.next_sibling()) {
      if (e.type() != pugi::node_element) continue;
      const int i = paramIndex(e.name());
      if (i >= 0 && !found_[size_t(i)]) found_[size_t(i)] = e;
    }
  }

  // A missing key gives nothing; an element that is present but empty gives an empty view.
  std::optional<std::string_view> value(int key) const {
    const pugi::xml_node n = found_[size_t(key)];
    if (!n) return std::nullopt;
    return std::string_view(n.child_value());
  }
  // The fallback is taken when the key is missing or not a number. The cast to unsigned wraps
  // negatives, so -1 becomes 0xFFFFFFFF.
  uint32_t number(int key, int32_t fallback) const { return uint32_t(numberOr(value(key), fallback)); }
  bool flag(int key) const {
    auto v = value(key);
    // Only the exact text "1" is true; "Y", "true" or " 1" are false.
    return v && *v == "1";
  }
  QString text(int key) const {
    auto v = value(key);
    return v ? qstr(*v) : QString();
  }
  QByteArray areaValue(int key) const {
    auto v = value(key);
    return v ? areaText(*v) : QByteArray();
  }

 private:
  std::array<pugi::xml_node, kParamCount> found_{};
};

// One byte per UTF-16 code unit, its low 8 bits, at most `maxUnits` of them.
void putBlockText(ParamBlock& block, int offset, const QString& text, int maxUnits) {
  // Writes exactly n bytes and adds no terminator. A character beyond Latin-1 keeps only its low
  // byte, so U+20AC becomes 0xAC.
  const int n = std::min<int>(int(text.size()), maxUnits);
  for (int i = 0; i < n; ++i) block.bytes[size_t(offset + i)] = uint8_t(text[i].unicode() & 0xFF);
}

uint32_t bitRate(int32_t index) {
  // An index outside 0 to 9 falls back to 250000, which is also what the default index 6 selects.
  static const uint32_t rates[] = {10000, 20000, 50000, 62500, 100000, 125000, 250000, 500000, 800000, 1000000};
  return index >= 0 && index < 10 ? rates[index] : 250000;
}

// The comparison ignores case; any other word, and a missing key, give "0".
QString authCode(const ParGenReader& r, int key) {
  auto v = r.value(key);
  if (!v) return QStringLiteral("0");
  const QString u = qstr(*v).toUpper();
  if (u == u"NONE") return QStringLiteral("0");
  if (u == u"PAP") return QStringLiteral("1");
  if (u == u"CHAP") return QStringLiteral("2");
  if (u == u"PAP OR CHAP") return QStringLiteral("3");
  return QStringLiteral("0");
}

// Builds lines such as "PIN=1234\r\nAPN=...\r\n" with a 0 character at the end. The second-SIM
// lines appear only when that SIM is enabled, and SIM= is 2 only for the exact text "SIM 2".
QString modemText(const ParGenReader& r) {
  QString t;
  auto line = [&t](const char* name, const QString& value) {
    t += QLatin1String(name);
    t += value;
    t += QLatin1String("\r\n");
  };
  line("PIN=", r.text(pk::GSM_GPRS_PIN));
  line("APN=", r.text(pk::GSM_GPRS_APN));
  line("AUTHTYPE=", authCode(r, pk::GSM_GPRS_AUTHTYPE));
  line("USERNAME=", r.text(pk::GSM_GPRS_USERNAME));
  line("PASSWORD=", r.text(pk::GSM_GPRS_PASSWORD));
  if (r.flag(pk::GSM_GPRS_ENABLE_SECOND_SIM)) {
    line("PIN2=", r.text(pk::GSM_GPRS_PIN_2));
    line("APN2=", r.text(pk::GSM_GPRS_APN_2));
    line("AUTHTYPE2=", authCode(r, pk::GSM_GPRS_AUTHTYPE_2));
    line("USERNAME2=", r.text(pk::GSM_GPRS_USERNAME_2));
    line("PASSWORD2=", r.text(pk::GSM_GPRS_PASSWORD_2));
    auto sim = r.value(pk::GSM_GPRS_MAIN_SIM);
    line("SIM=", (sim && *sim == "SIM 2") ? QStringLiteral("2") : QStringLiteral("1"));
  }
  // The 0 character is copied as a 0 byte only when the whole text fits within GSM_Config_Size.
  t += QChar(0);
  return t;
}

// The converter's name, how it gets its addresses (DHCP over cable or Wi-Fi, DNS servers) and its
// fixed Ethernet address.
void putNetwork(const ParGenReader& r, ParamBlock& param) {
  putBlockText(param, pb::Device_Name, r.text(pk::Eth_Conn_Device_Name), 31);
  // Bit 0 enables DHCP over cable and bit 1 over Wi-Fi, so both enabled gives 3.
  uint32_t dhcp = 0;
  if (r.flag(pk::Eth_Conn_DHCP_Cable)) dhcp |= 1;
  if (r.flag(pk::Eth_Conn_DHCP_WiFi)) dhcp |= 2;
  param.setU16(pb::DHCP_Flags, dhcp);
  if (r.flag(pk::Eth_Conn_Enable_DNS)) {
    param.setOctets(pb::Primary_DNS, uint8_t(r.number(pk::Eth_Conn_Primary_DNS1, 8)),
                    uint8_t(r.number(pk::Eth_Conn_Primary_DNS2, 8)), uint8_t(r.number(pk::Eth_Conn_Primary_DNS3, 8)),
                    uint8_t(r.number(pk::Eth_Conn_Primary_DNS4, 8)));
    param.setOctets(pb::Secondary_DNS, uint8_t(r.number(pk::Eth_Conn_Secondary_DNS1, 8)),
                    uint8_t(r.number(pk::Eth_Conn_Secondary_DNS2, 8)),
                    uint8_t(r.number(pk::Eth_Conn_Secondary_DNS3, 4)),
                    uint8_t(r.number(pk::Eth_Conn_Secondary_DNS4, 4)));
  }

  param.setOctets(pb::IP_Address, uint8_t(r.number(pk::Ethernet_IP1, 192)), uint8_t(r.number(pk::Ethernet_IP2, 168)),
                  uint8_t(r.number(pk::Ethernet_IP3, 0)), uint8_t(r.number(pk::Ethernet_IP4, 10)));
  param.setOctets(pb::Subnet_Mask, uint8_t(r.number(pk::Ethernet_SM1, 255)), uint8_t(r.number(pk::Ethernet_SM2, 255)),
                  uint8_t(r.number(pk::Ethernet_SM3, 255)), uint8_t(r.number(pk::Ethernet_SM4, 0)));
  param.setOctets(pb::Gateway, uint8_t(r.number(pk::Ethernet_GAT1, 192)), uint8_t(r.number(pk::Ethernet_GAT2, 168)),
                  uint8_t(r.number(pk::Ethernet_GAT3, 0)), uint8_t(r.number(pk::Ethernet_GAT4, 1)));
  // A disabled gateway replaces the address just written with 255.255.255.255.
  if (!r.flag(pk::Ethernet_EN_GAT)) param.setOctets(pb::Gateway, 255, 255, 255, 255);
}

void putJ1939(const ParGenReader& r, ParamBlock& param) {
  // Both baud rate fields get the same rate.
  const uint32_t rate = bitRate(int32_t(r.number(pk::J1939_BAUDRATE, 6)));
  param.setU32(pb::Baud_Rate, rate);
  param.setU32(pb::Baud_Rate_2, rate);
  param.setU32(pb::J1939_Options, r.flag(pk::J1939_PEER_TO_PEER) ? 1 : 0);
  param.setU32(pb::J1939_Address, r.number(pk::J1939_Device_ID, 0));
}

// The modem's settings travel as the text of modemText().
void putModem(const ParGenReader& r, ParamBlock& param) {
  const QString modem = modemText(r);
  putBlockText(param, pb::GSM_Config, modem, pb::GSM_Config_Size);
}

// The broker, the client's connection data and the message published on connecting.
void putMqttConnection(const ParGenReader& r, TMQTT& mqtt) {
  auto& c = mqtt.Connect_Data;
  // A missing key gives an empty value rather than keeping an earlier one.
  mqtt.Server_Address.Text = r.areaValue(pk::MQTT_Server_URL);
  mqtt.Server_Port = uint16_t(r.number(pk::MQTT_Server_Port, 1883));
  c.ClientID.CString = r.areaValue(pk::MQTT_Client_ID);
  c.KeepAliveInterval = uint16_t(r.number(pk::MQTT_Keep_Alive, 0));
  c.CleanSession = uint8_t(r.number(pk::MQTT_Clean_Session, 0));
  c.WillFlag = uint8_t(r.number(pk::MQTT_WillFlag, 0));
  c.Will.TopicName.CString = r.areaValue(pk::MQTT_Will_Topic_Name);
  c.Will.Message.CString = r.areaValue(pk::MQTT_Will_Message);
  c.Will.Retained = uint8_t(r.number(pk::MQTT_Will_Retained, 0));
  c.Will.QoS = uint8_t(r.number(pk::MQTT_Will_QoS, 0));
  mqtt.onconnectFlag = uint8_t(r.number(pk::MQTT_PublishTopicConnection, 0));
  mqtt.onconnect.topicName.CString = r.areaValue(pk::MQTT_Connection_Topic_Name);
  mqtt.onconnect.conn_message.CString = r.areaValue(pk::MQTT_Connection_Message);
  mqtt.onconnect.reteined = uint8_t(r.number(pk::MQTT_Connection_Retained, 0));
  // The on-connect message is always sent with QoS 0, whatever ParGen.xml holds.
  mqtt.onconnect.qos = 0;
  c.Username.CString = r.areaValue(pk::MQTT_Username);
  c.Password.CString = r.areaValue(pk::MQTT_Password);
  mqtt.Time_Poll = r.number(pk::MQTT_ASync_Send_Time, 10);
  mqtt.onconnect.topic_answer_dali.CString.clear();
}

void putWiFi(const ParGenReader& r, ParamBlock& param) {
  // WiFi_Type is written first because the access point branch below reads it back from the block.
  param.setU8(pb::WiFi_Type, r.number(pk::WiFi_Type, 0));
  param.setOctets(pb::WiFi_IP_Address, uint8_t(r.number(pk::WiFi_IP1, 192)), uint8_t(r.number(pk::WiFi_IP2, 168)),
                  uint8_t(r.number(pk::WiFi_IP3, 0)), uint8_t(r.number(pk::WiFi_IP4, 100)));
  param.setOctets(pb::WiFi_Subnet_Mask, uint8_t(r.number(pk::WiFi_SM1, 255)), uint8_t(r.number(pk::WiFi_SM2, 255)),
                  uint8_t(r.number(pk::WiFi_SM3, 255)), uint8_t(r.number(pk::WiFi_SM4, 0)));
  param.setOctets(pb::WiFi_Gateway, uint8_t(r.number(pk::WiFi_GAT1, 192)), uint8_t(r.number(pk::WiFi_GAT2, 168)),
                  uint8_t(r.number(pk::WiFi_GAT3, 0)), uint8_t(r.number(pk::WiFi_GAT4, 1)));
  if (!r.flag(pk::WiFi_EN_Gateway)) param.setOctets(pb::WiFi_Gateway, 255, 255, 255, 255);
  // The second Wi-Fi address is not used by this model; the computed gateway is kept.
  param.setOctets(pb::WiFi_IP_Address_2, 0, 0, 0, 0);
  param.setOctets(pb::WiFi_Subnet_Mask_2, 0, 0, 0, 0);

  // Cut to their fields so that they never spill into the next one.
  putBlockText(param, pb::WiFi_SSID, r.text(pk::WiFi_SSID), pb::WiFi_SSID_Size);
  putBlockText(param, pb::WiFi_Password, r.text(pk::WiFi_PWD), pb::WiFi_Password_Size);

  if (param.u8(pb::WiFi_Type) == 0) {  // access point
    param.setU8(pb::WiFi_Secure_Type, r.number(pk::WiFi_Secure_Type, 0));
    param.setU8(pb::WiFi_DHCP_Server, r.number(pk::WiFi_EN_DHCP, 0));
    param.setU32(pb::WiFi_DHCP_First_IP, r.number(pk::WiFi_DHCP_First_IP1, 192) +
                                             r.number(pk::WiFi_DHCP_First_IP2, 168) * 256u +
                                             r.number(pk::WiFi_DHCP_First_IP3, 0) * 65536u +
                                             r.number(pk::WiFi_DHCP_First_IP4, 200) * 16777216u);
    param.setU32(pb::WiFi_DHCP_Mask, r.number(pk::WiFi_DHCP_SM1, 255) + r.number(pk::WiFi_DHCP_SM2, 255) * 256u +
                                         r.number(pk::WiFi_DHCP_SM3, 255) * 65536u +
                                         r.number(pk::WiFi_DHCP_SM4, 0) * 16777216u);
    param.setU32(pb::WiFi_Lease_Time, r.number(pk::WiFi_Lease_Time, 86400));
    // The stored count is the configured value plus one, so the default 9 is stored as 10.
    param.setU8(pb::WiFi_Max_Client, r.number(pk::WiFi_Max_Client, 9) + 1u);
    param.setU8(pb::WiFi_Channel, r.number(pk::WiFi_Channel, 1));
    // Channel 0 turns on automatic channel selection.
    param.setU8(pb::WiFi_Auto_Channel, param.u8(pb::WiFi_Channel) == 0 ? 1 : 0);
  }
}

// A certificate key names a file of the Certificates folder; without such a file the value is
// the key's text itself.
bool certificateValue(ConfigurationCompiler& cc, const ParGenReader& r, int key, QByteArray* out, QString* error) {
  // A missing or empty key clears the value and succeeds, without touching the folder.
  auto v = r.value(key);
  out->clear();
  if (!v || v->empty()) return true;
  const QString name = qstr(*v);
  bool fromFile = false;
  if (!readCertificateFile(name, cc.files.Certificates_Path, cc.files.Project_Path, out, &fromFile, error))
    return false;
  // A plain name with no file behind it is recorded with its key in certificateNamesNotFound, and
  // its text is then used as is. Unlike file content, that text does not get CR LF line ends.
  if (!fromFile) {
    if (isPlainCertificateName(name)) cc.certificateNamesNotFound.emplace_back(key, name);
    *out = areaText(*v);
  }
  return true;
}

// TLS switches and the four certificate values; false when a certificate file cannot be read.
bool putTls(const ParGenReader& r, ConfigurationCompiler& cc, QString* error) {
  TMQTT& mqtt = cc.mqtt;
  // The lambda shares cc, r and error, so each certificate reports into the same message.
  auto certificate = [&](int key, QByteArray* out) { return certificateValue(cc, r, key, out, error); };
  mqtt.TLS_Flag = r.number(pk::TLS_Enable, 0);
  mqtt.TLS_Server_Authentication = r.number(pk::TLS_En_Server_Auth, 0);
  // Certificates are read in turn, and the first one that fails returns false before the later
  // ones are read.
  if (!certificate(pk::TLS_Server_Auth_Certificate, &mqtt.TLS_Server_Cert.Text)) return false;
  mqtt.TLS_Client_Authentication = r.number(pk::TLS_En_Client_Auth, 0);
  if (!certificate(pk::TLS_Client_CA_Certificate, &mqtt.TLS_CA_Cert.Text)) return false;
  if (!certificate(pk::TLS_Client_Auth_Certificate, &mqtt.TLS_Client_Cert.Text)) return false;
  if (!certificate(pk::TLS_Client_Auth_Key, &mqtt.TLS_Client_Key.Text)) return false;
  // The key password is always taken as text, never as a file name.
  mqtt.TLS_Client_Key_Pass.Text = r.areaValue(pk::TLS_Client_Auth_Key_Password);
  return true;
}

}  // namespace

// Without ParGen.xml this returns true and leaves the parameter block, the MQTT records and
// deleteTimeoutMs as they were; mqtt.Mode is then not set to 2.
bool ConfigurationCompiler::Compile_Parameters(QString* error) {
  std::shared_ptr<const ProjectXml> file;
  bool present = false;
  if (!load(ProjectFileKind::ParGen, &file, &present, error)) return false;
  if (!present) return true;
  const ParGenReader r(file->root());

  // With a parameter file the MQTT area is always in its full form, whatever Working_Mode holds.
  mqtt.Mode = 2;
  putNetwork(r, param);
  putJ1939(r, param);
  // J1939_TIMEOUT is read in seconds; for example, 5 gives 5000 ms.
  deleteTimeoutMs = r.number(pk::J1939_TIMEOUT, 0) * 1000u;
  putModem(r, param);
  putMqttConnection(r, mqtt);
  putWiFi(r, param);
  if (!putTls(r, *this, error)) return false;
  mqtt.NTP_Server_Address.Text = r.areaValue(pk::NTP_Server_URL);
  // Both NTP values come from ParGen.xml, with a poll time of 1000 when it is missing.
  mqtt.NTP_Server_Poll = r.number(pk::NTP_Poll_Time, 1000);
  return true;
}

}  // namespace kv
