/*
 * Holds the 115 parameter definitions, builds them once, and moves their values between ParGen.xml
 * and a ParamSet. makeDefs fills a table whose position i is pk key i, and paramIndex maps element
 * names back to those positions. Reading goes readParGen or parseParGen, then the project XML
 * loader, then paramsFromXml, which takes the first element of each key and passes it through
 * convert. Writing goes the other way: serializeParGen rewrites each value in the canonical form
 * of its ParamForm, and writeParGen stores the bytes atomically. Both file paths first refuse a
 * path that links outside its folder.
 */
#include "params/param_set.h"

#include <unordered_map>

#include <QFileInfo>

#include "common/path_guard.h"
#include "common/atomicfile.h"
#include "common/intreader.h"
#include "common/xml.h"
#include "project/project_xml.h"

namespace kv {

namespace {

using F = ParamForm;

// Item texts of the list parameters. A ListIndex value stores a position in one of these arrays
// and a ListText value stores one of their texts, so reordering or renaming an item changes what
// existing files mean.
constexpr const char* kSelectDevice[] = {"Only Ethernet Cable ", "Ethernet Cable + Wi-Fi",
                                         "Ethernet Cable + Mobile Connection"};
constexpr const char* kQoS[] = {"0", "1", "2"};
constexpr const char* kWiFiType[] = {"Access Point", "Station"};
constexpr const char* kSecureType[] = {"Unsecured", "WPA", "WPA2", "WEP"};
constexpr const char* kMaxClient[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
constexpr const char* kChannel[] = {"Auto Search", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
constexpr const char* kBaudrate[] = {"10K", "20K", "50K", "62.5K", "100K", "125K", "250K", "500K", "800K", "1000K"};
constexpr const char* kAuthType[] = {"None", "PAP", "CHAP", "PAP or CHAP"};
constexpr const char* kMainSim[] = {"SIM 1", "SIM 2"};

// The empty item span shared by every parameter that is not a list.
constexpr std::span<const char* const> none{};

// A plain definition with no length limit, not digits-only and visible.
ParamDef def(const char* key, F form, const char* value, const char* control,
             std::span<const char* const> items = none) {
  return ParamDef{key, form, value, control, items};
}
// A text parameter with an empty default and an input limit. The window's LimitValidator enforces
// the limit; for example the PIN rows take 8 characters, digits only.
ParamDef limited(const char* key, const char* control, int maxLength, bool digits = false) {
  ParamDef d{key, F::Text, "", control, none};
  d.maxLength = maxLength;
  d.digitsOnly = digits;
  return d;
}
// Marks a definition that has a control but no visible row; it is still read and written like any
// other.
ParamDef hidden(ParamDef d) {
  d.hidden = true;
  return d;
}

// The entries must stand in pk::Key order, because every lookup (paramDef, paramIndex, the
// ParamSet loops) reads entry i as key i.
std::array<ParamDef, kParamCount> makeDefs() {
  return {{
      def("Select_Device", F::ListIndex, "0", "CB_Select_Device_Device", kSelectDevice),
      limited("Eth_Conn_Device_Name", "E_EthConn_Device_Name", 31),
      def("Eth_Conn_DHCP_Cable", F::Flag, "0", "CB_EthConn_En_DHCP_Cable"),
      def("Eth_Conn_DHCP_WiFi", F::Flag, "0", "CB_EthConn_En_DHCP_WiFi"),
      def("Eth_Conn_Enable_DNS", F::Flag, "0", "CB_EthConn_Enable_DNS"),
      def("Eth_Conn_Primary_DNS1", F::Octet, "8", "E_EthConn_Pri_DNS_IP1"),
      def("Eth_Conn_Primary_DNS2", F::Octet, "8", "E_EthConn_Pri_DNS_IP2"),
      def("Eth_Conn_Primary_DNS3", F::Octet, "8", "E_EthConn_Pri_DNS_IP3"),
      def("Eth_Conn_Primary_DNS4", F::Octet, "8", "E_EthConn_Pri_DNS_IP4"),
      def("Eth_Conn_Secondary_DNS1", F::Octet, "8", "E_EthConn_Sec_DNS_IP1"),
      def("Eth_Conn_Secondary_DNS2", F::Octet, "8", "E_EthConn_Sec_DNS_IP2"),
      def("Eth_Conn_Secondary_DNS3", F::Octet, "8", "E_EthConn_Sec_DNS_IP3"),
      def("Eth_Conn_Secondary_DNS4", F::Octet, "8", "E_EthConn_Sec_DNS_IP4"),
      def("MQTT_Server_URL", F::Text, "", "E_MQTT_Server"),
      def("MQTT_Server_Port", F::Number, "1883", "E_MQTT_Server_Port"),
      def("MQTT_Client_ID", F::Text, "", "E_MQTT_Client_ID"),
      def("MQTT_Keep_Alive", F::Number, "", "E_MQTT_Keep_Alive"),
      def("MQTT_Clean_Session", F::Flag, "0", "CB_MQTT_Clean_Session"),
      def("MQTT_WillFlag", F::Flag, "0", "CB_MQTT_WillFlag"),
      def("MQTT_Will_Topic_Name", F::Text, "", "E_MQTT_Will_TopicName"),
      def("MQTT_Will_Message", F::Text, "", "E_MQTT_Will_Message"),
      def("MQTT_Will_Retained", F::Flag, "0", "CB_MQTT_Will_Retained"),
      def("MQTT_Will_QoS", F::ListIndex, "0", "CB_MQTT_Will_QoS", kQoS),
      def("MQTT_PublishTopicConnection", F::Flag, "0", "CB_MQTT_PublishTopicConnection"),
      def("MQTT_Connection_Topic_Name", F::Text, "", "E_MQTT_Connection_TopicName"),
      def("MQTT_Connection_Message", F::Text, "", "E_MQTT_Connection_Message"),
      def("MQTT_Connection_Retained", F::Flag, "0", "CB_MQTT_Connection_Retained"),
      def("MQTT_Username", F::Text, "", "E_MQTT_Username"),
      def("MQTT_Password", F::Text, "", "E_MQTT_Password"),
      hidden(def("MQTT_ASync_Send_Time", F::Number, "", "E_MQTT_ASync_Send_Time")),
      hidden(def("MQTT_Topic_DALI_Answer", F::Text, "", "E_MQTT_TopicDALIAns")),
      hidden(def("MQTT_Enable_Reprogram", F::Flag, "0", "CB_MQTT_Enable_ReProgram")),
      hidden(def("MQTT_Reprogram_Topic", F::Text, "", "E_MQTT_Reprogram_Topic")),
      hidden(def("MQTT_Reprogram_Value", F::Number, "", "E_MQTT_Reproram_Value")),
      def("Ethernet_IP1", F::Octet, "192", "E_Ethernet_IP1"),
      def("Ethernet_IP2", F::Octet, "168", "E_Ethernet_IP2"),
      def("Ethernet_IP3", F::Octet, "0", "E_Ethernet_IP3"),
      def("Ethernet_IP4", F::Octet, "10", "E_Ethernet_IP4"),
      def("Ethernet_SM1", F::Octet, "255", "E_Ethernet_SM1"),
      def("Ethernet_SM2", F::Octet, "255", "E_Ethernet_SM2"),
      def("Ethernet_SM3", F::Octet, "255", "E_Ethernet_SM3"),
      def("Ethernet_SM4", F::Octet, "0", "E_Ethernet_SM4"),
      def("Ethernet_GAT1", F::Octet, "192", "E_Ethernet_GAT1"),
      def("Ethernet_GAT2", F::Octet, "168", "E_Ethernet_GAT2"),
      def("Ethernet_GAT3", F::Octet, "0", "E_Ethernet_GAT3"),
      def("Ethernet_GAT4", F::Octet, "1", "E_Ethernet_GAT4"),
      def("Ethernet_EN_GAT", F::Flag, "0", "CB_Ethernet_En_GAT"),
      def("WiFi_Type", F::ListIndex, "0", "CB_WiFi2_Type", kWiFiType),
      def("WiFi_IP1", F::Octet, "192", "E_WiFi2_IP1_IP1"),
      def("WiFi_IP2", F::Octet, "168", "E_WiFi2_IP1_IP2"),
      def("WiFi_IP3", F::Octet, "0", "E_WiFi2_IP1_IP3"),
      def("WiFi_IP4", F::Octet, "100", "E_WiFi2_IP1_IP4"),
      def("WiFi_SM1", F::Octet, "255", "E_WiFi2_IP1_SM1"),
      def("WiFi_SM2", F::Octet, "255", "E_WiFi2_IP1_SM2"),
      def("WiFi_SM3", F::Octet, "255", "E_WiFi2_IP1_SM3"),
      def("WiFi_SM4", F::Octet, "0", "E_WiFi2_IP1_SM4"),
      def("WiFi_EN_Gateway", F::IntegerFlag, "0", "CB_WiFi2_IP1_En_GAT"),
      def("WiFi_GAT1", F::Octet, "192", "E_WiFi2_IP1_GAT1"),
      def("WiFi_GAT2", F::Octet, "168", "E_WiFi2_IP1_GAT2"),
      def("WiFi_GAT3", F::Octet, "0", "E_WiFi2_IP1_GAT3"),
      def("WiFi_GAT4", F::Octet, "1", "E_WiFi2_IP1_GAT4"),
      hidden(def("WiFi_IP2_IP1", F::Octet, "192", "E_WiFi2_IP2_IP1")),
      hidden(def("WiFi_IP2_IP2", F::Octet, "168", "E_WiFi2_IP2_IP2")),
      hidden(def("WiFi_IP2_IP3", F::Octet, "0", "E_WiFi2_IP2_IP3")),
      hidden(def("WiFi_IP2_IP4", F::Octet, "110", "E_WiFi2_IP2_IP4")),
      hidden(def("WiFi_IP2_SM1", F::Octet, "255", "E_WiFi2_IP2_SM1")),
      hidden(def("WiFi_IP2_SM2", F::Octet, "255", "E_WiFi2_IP2_SM2")),
      hidden(def("WiFi_IP2_SM3", F::Octet, "255", "E_WiFi2_IP2_SM3")),
      hidden(def("WiFi_IP2_SM4", F::Octet, "0", "E_WiFi2_IP2_SM4")),
      hidden(def("WiFi_IP2_EN_Gateway", F::IntegerFlag, "0", "CB_WiFi2_IP2_En_GAT")),
      hidden(def("WiFi_IP2_GAT1", F::Octet, "192", "E_WiFi2_IP2_GAT1")),
      hidden(def("WiFi_IP2_GAT2", F::Octet, "168", "E_WiFi2_IP2_GAT2")),
      hidden(def("WiFi_IP2_GAT3", F::Octet, "0", "E_WiFi2_IP2_GAT3")),
      hidden(def("WiFi_IP2_GAT4", F::Octet, "1", "E_WiFi2_IP2_GAT4")),
      limited("WiFi_SSID", "E_WiFi2_SSID", 32),
      limited("WiFi_PWD", "E_WiFi2_Password", 64),
      def("WiFi_Secure_Type", F::ListIndex, "0", "CB_WiFi2_Secure_Type", kSecureType),
      def("WiFi_EN_DHCP", F::IntegerFlag, "0", "CB_WiFi2_En_DHCP"),
      def("WiFi_DHCP_First_IP1", F::Octet, "192", "E_WiFi2_DHCP_First_IP1"),
      def("WiFi_DHCP_First_IP2", F::Octet, "168", "E_WiFi2_DHCP_First_IP2"),
      def("WiFi_DHCP_First_IP3", F::Octet, "0", "E_WiFi2_DHCP_First_IP3"),
      def("WiFi_DHCP_First_IP4", F::Octet, "200", "E_WiFi2_DHCP_First_IP4"),
      def("WiFi_DHCP_SM1", F::Octet, "255", "E_WiFi2_DHCP_SM1"),
      def("WiFi_DHCP_SM2", F::Octet, "255", "E_WiFi2_DHCP_SM2"),
      def("WiFi_DHCP_SM3", F::Octet, "255", "E_WiFi2_DHCP_SM3"),
      def("WiFi_DHCP_SM4", F::Octet, "0", "E_WiFi2_DHCP_SM4"),
      def("WiFi_Lease_Time", F::Number, "86400", "E_WiFi2_Lease_Time"),
      def("WiFi_Max_Client", F::ListIndex, "0", "CB_WiFi2_Max_Client", kMaxClient),
      def("WiFi_Channel", F::ListIndex, "1", "CB_WiFi2_Channel", kChannel),
      def("TLS_Enable", F::IntegerFlag, "0", "CB_TLS_Enable"),
      def("TLS_En_Server_Auth", F::IntegerFlag, "0", "CB_TLS_En_Server_Auth"),
      def("TLS_Server_Auth_Certificate", F::Text, "", "E_TLS_Server_Cert"),
      def("TLS_En_Client_Auth", F::IntegerFlag, "0", "CB_TLS_En_Client_Auth"),
      def("TLS_Client_CA_Certificate", F::Text, "", "E_TLS_CA_Cert"),
      def("TLS_Client_Auth_Certificate", F::Text, "", "E_TLS_Client_Cert"),
      def("TLS_Client_Auth_Key", F::Text, "", "E_TLS_Client_Cert_Key"),
      def("TLS_Client_Auth_Key_Password", F::Text, "", "E_TLS_Client_Cert_Key_Pass"),
      def("NTP_Server_URL", F::Text, "", "E_NTP_Server_URL"),
      def("NTP_Poll_Time", F::Number, "", "E_NTP_Poll_Time"),
      def("J1939_BAUDRATE", F::ListIndex, "6", "CB_J1939_Baudrate", kBaudrate),
      def("J1939_TIMEOUT", F::Number, "0", "E_J1939_TimeOut"),
      def("J1939_PEER_TO_PEER", F::Flag, "0", "CB_J1939_Enable_Peer_To_Peer"),
      def("J1939_Device_ID", F::Number, "0", "E_J1939_ID_Device"),
      limited("GSM_GPRS_PIN", "E_GSM_GPRS_PIN", 8, true),
      def("GSM_GPRS_APN", F::Text, "", "E_GSM_GPRS_APN"),
      def("GSM_GPRS_AUTHTYPE", F::ListText, "None", "CB_GSM_GPRS_AuthType", kAuthType),
      limited("GSM_GPRS_USERNAME", "E_GSM_GPRS_UserName", 32),
      limited("GSM_GPRS_PASSWORD", "E_GSM_GPRS_Password", 32),
      def("GSM_GPRS_ENABLE_SECOND_SIM", F::Flag, "0", "CB_GSM_GPRS_En_Second_SIM"),
      limited("GSM_GPRS_PIN_2", "E_GSM_GPRS_PIN2", 8, true),
      def("GSM_GPRS_APN_2", F::Text, "", "E_GSM_GPRS_APN2"),
      def("GSM_GPRS_AUTHTYPE_2", F::ListText, "None", "CB_GSM_GPRS_AuthType2", kAuthType),
      limited("GSM_GPRS_USERNAME_2", "E_GSM_GPRS_UserName2", 32),
      limited("GSM_GPRS_PASSWORD_2", "E_GSM_GPRS_Password2", 32),
      def("GSM_GPRS_MAIN_SIM", F::ListText, "SIM 1", "CB_GSM_GPRS_Main_SIM", kMainSim),
  }};
}

// Both flag forms store "1" or "0"; they differ only in how a read text is recognised as set.
bool isFlag(F form) { return form == F::Flag || form == F::IntegerFlag; }

// The stored text for `raw` read from the file, or nothing when it does not convert.
std::optional<QString> convert(const ParamDef& d, const QString& raw) {
  switch (d.form) {
    // Only the exact text "1" sets a Flag. "true", " 1" or an empty element all clear it, so a
    // flag never falls back to its table default.
    case F::Flag: return raw == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    // Any text that readInt reads as 1 sets the flag. A text it cannot read clears the flag rather
    // than failing the conversion.
    case F::IntegerFlag: return readInt(raw) == 1 ? QStringLiteral("1") : QStringLiteral("0");
    case F::ListIndex: {
      // For MQTT_Will_QoS (3 items), "2" stays "2", "7" becomes "-1", and "abc" does not convert,
      // so the key keeps its default "0".
      const auto v = readInt(raw);
      if (!v) return std::nullopt;
      // A position outside the list leaves no item chosen.
      return QString::number(*v >= 0 && size_t(*v) < d.items.size() ? *v : -1);
    }
    // The match ignores letter case but stores the table's spelling, so "pap" becomes "PAP". An
    // unmatched text becomes the first item ("None" or "SIM 1"), which is also the default of
    // every ListText key.
    case F::ListText:
      for (const char* item : d.items)
        if (raw.compare(QLatin1String(item), Qt::CaseInsensitive) == 0) return QString::fromLatin1(item);
      return QString::fromLatin1(d.items.front());
    // Octet, Number and Text are kept exactly as read; their ranges are tested by the parameter
    // checks.
    default: return raw;
  }
}

}  // namespace

const std::array<ParamDef, kParamCount>& paramDefs() {
  // Built on first use; a function-local static is initialised once, even when several threads
  // call this at the same time.
  static const std::array<ParamDef, kParamCount> defs = makeDefs();
  return defs;
}

int paramIndex(std::string_view key) {
  // The string_view keys point at the table's string literals, which live for the whole program.
  static const std::unordered_map<std::string_view, int> index = [] {
    std::unordered_map<std::string_view, int> m;
    for (int i = 0; i < kParamCount; ++i) m.emplace(paramDef(i).key, i);
    return m;
  }();
  const auto it = index.find(key);
  // Names are matched exactly, so "select_device" gives -1 like any unknown name.
  return it == index.end() ? -1 : it->second;
}

ParamSet::ParamSet() {
  // Every value starts as the table default text.
  for (int i = 0; i < kParamCount; ++i) values_[size_t(i)] = QString::fromLatin1(paramDef(i).value);
  // Only a missing file keeps this "10". paramsFromXml also starts from a ParamSet, but then sets
  // every key, so there a missing element gives the table's empty default.
  values_[pk::MQTT_ASync_Send_Time] = QString::fromLatin1(kAsyncSendTimeWithoutFile);
}

bool ParamSet::flag(int key) const {
  const QString& t = text(key);
  // An integer flag accepts any text readInt reads as 1; a plain flag only the exact "1".
  if (paramDef(key).form == F::IntegerFlag) return readInt(t) == 1;
  return t == QLatin1String("1");
}

int ParamSet::index(int key) const {
  const ParamDef& d = paramDef(key);
  // A list text gives the position of its case-insensitive match, or 0 when nothing matches, so it
  // never yields -1.
  if (d.form == F::ListText) {
    for (size_t i = 0; i < d.items.size(); ++i)
      if (text(key).compare(QLatin1String(d.items[i]), Qt::CaseInsensitive) == 0) return int(i);
    return 0;
  }
  // A list position gives -1 for a non-number or for a position outside the items; for the three
  // QoS items, "3" gives -1.
  const auto v = readInt(text(key));
  if (!v || *v < 0 || size_t(*v) >= d.items.size()) return -1;
  return *v;
}

void ParamSet::setIndex(int key, int position) {
  const ParamDef& d = paramDef(key);
  // For 3 items, positions 0 to 2 are valid; -1 and 3 are not.
  const bool valid = position >= 0 && size_t(position) < d.items.size();
  // An invalid position stores the first item's text for a list text, and "-1" for a list index.
  if (d.form == F::ListText) setText(key, QString::fromLatin1(d.items[valid ? size_t(position) : 0]));
  else setText(key, QString::number(valid ? position : -1));
}

ParamSet paramsFromXml(pugi::xml_node root) {
  // One pass over the children: the first element of each key's exact name counts, a later
  // duplicate and unknown elements are ignored.
  std::array<pugi::xml_node, kParamCount> found{};
  for (pugi::xml_node e = root.first_child(); e; e = e.next_sibling()) {
    // Comments, text and other non-element nodes between the elements are skipped.
    if (e.type() != pugi::node_element) continue;
    const int i = paramIndex(e.name());
    if (i >= 0 && !found[size_t(i)]) found[size_t(i)] = e;
  }
  ParamSet out;
  for (int i = 0; i < kParamCount; ++i) {
    const ParamDef& d = paramDef(i);
    std::optional<QString> value;
    if (found[size_t(i)]) value = convert(d, xml::text(found[size_t(i)]));
    // Either a missing element or a text that does not convert leaves the key at its table
    // default.
    out.setText(i, value ? *value : QString::fromLatin1(d.value));
  }
  return out;
}

bool parseParGen(const QByteArray& data, const QString& what, ParamSet& out, QString* error) {
  ProjectXml xml;
  // On a parse failure `out` is untouched and only the error text is returned.
  if (!parseProjectXml(data, what, ProjectFileKind::ParGen, xml)) {
    if (error) *error = xml.error;
    return false;
  }
  out = paramsFromXml(xml.root());
  return true;
}

bool readParGen(const QString& path, ParamSet& out, QString* error) { return readParGen(path, out, error, nullptr); }

bool readParGen(const QString& path, ParamSet& out, QString* error, std::shared_ptr<ProjectXml>* kept) {
  // Shared so that the caller can keep the loaded document through `kept` after this returns.
  auto loaded = std::make_shared<ProjectXml>();
  ProjectXml& xml = *loaded;
  // The link test comes before any file access. `kept` still receives a document, which carries
  // the refusal as its error.
  if (const QString outside = linkOutsideItsFolder(path); !outside.isEmpty()) {
    xml.error = outside;
    if (kept) *kept = loaded;
    if (error) *error = outside;
    return false;
  }
  // A missing file is not an error: all defaults come back, and `kept` is left unset.
  if (!QFileInfo::exists(path)) {
    out = ParamSet();
    return true;
  }
  const bool ok = loadProjectXml(path, ProjectFileKind::ParGen, xml);
  // `kept` receives the document whether or not it loaded, so the caller also gets its error.
  if (kept) *kept = loaded;
  if (!ok) {
    if (error) *error = xml.error;
    return false;
  }
  // `out` is replaced only after a successful load.
  out = paramsFromXml(xml.root());
  return true;
}

QByteArray serializeParGen(const ParamSet& in) {
  pugi::xml_document doc;
  // The root element Par_Gen; beginDocument and serialize come from the project's xml helpers.
  pugi::xml_node root = xml::beginDocument(doc, "Par_Gen");
  for (int i = 0; i < kParamCount; ++i) {
    const ParamDef& d = paramDef(i);
    QString value = in.text(i);
    // Values are written in canonical form. A flag is rewritten through flag(); a list index
    // through index(), so "7" for a 3-item list is written as "-1"; a list text through index(),
    // which is never -1, so an item text is always written.
    if (isFlag(d.form)) value = in.flag(i) ? QStringLiteral("1") : QStringLiteral("0");
    else if (d.form == F::ListIndex) value = QString::number(in.index(i));
    else if (d.form == F::ListText) value = QString::fromLatin1(d.items[size_t(in.index(i))]);
    // One element per key, in table order.
    xml::appendTextElement(root, d.key, value);
  }
  return xml::serialize(doc);
}

bool writeParGen(const QString& path, const ParamSet& in, QString* error) {
  // A path that links outside its folder is refused before anything is written.
  if (const QString outside = linkOutsideItsFolder(path); !outside.isEmpty()) {
    if (error) *error = outside;
    return false;
  }
  // Stores the bytes through writeFileAtomic.
  return writeFileAtomic(path, serializeParGen(in), error);
}

}  // namespace kv
