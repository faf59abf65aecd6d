#pragma once
// The converter's communication parameters of one project (ParGen.xml): 115 named values, each
// held as the text the file stores for it.
//
// Stored texts by form:
//   Flag, IntegerFlag  "1" when set, "0" when clear
//   ListIndex          the decimal 0-based position of the chosen item, "-1" when none is chosen
//   ListText           the chosen item's text
//   Octet, Number      the text as typed (range-tested by the parameter checks, not here)
//   Text               any text
#include <array>
#include <memory>
#include <span>
#include <string_view>

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

#include "project/project_xml.h"

namespace kv {

enum class ParamForm { Flag, IntegerFlag, ListIndex, ListText, Octet, Number, Text };

struct ParamDef {
  const char* key;  // element name in ParGen.xml
  ParamForm form;
  const char* value;                   // default, as stored text
  const char* control;                 // object name of the parameter window's control
  std::span<const char* const> items;  // the item texts of a list (English), else empty
  int maxLength = -1;                  // input limit of the control in characters, -1 for none
  bool digitsOnly = false;
  bool hidden = false;  // no visible control in this model; read and written all the same
};

// The keys, in file order; the enumerator is the key's position.
namespace pk {
enum Key : int {
  Select_Device,
  Eth_Conn_Device_Name,
  Eth_Conn_DHCP_Cable,
  Eth_Conn_DHCP_WiFi,
  Eth_Conn_Enable_DNS,
  Eth_Conn_Primary_DNS1,
  Eth_Conn_Primary_DNS2,
  Eth_Conn_Primary_DNS3,
  Eth_Conn_Primary_DNS4,
  Eth_Conn_Secondary_DNS1,
  Eth_Conn_Secondary_DNS2,
  Eth_Conn_Secondary_DNS3,
  Eth_Conn_Secondary_DNS4,
  MQTT_Server_URL,
  MQTT_Server_Port,
  MQTT_Client_ID,
  MQTT_Keep_Alive,
  MQTT_Clean_Session,
  MQTT_WillFlag,
  MQTT_Will_Topic_Name,
  MQTT_Will_Message,
  MQTT_Will_Retained,
  MQTT_Will_QoS,
  MQTT_PublishTopicConnection,
  MQTT_Connection_Topic_Name,
  MQTT_Connection_Message,
  MQTT_Connection_Retained,
  MQTT_Username,
  MQTT_Password,
  MQTT_ASync_Send_Time,
  MQTT_Topic_DALI_Answer,
  MQTT_Enable_Reprogram,
  MQTT_Reprogram_Topic,
  MQTT_Reprogram_Value,
  Ethernet_IP1,
  Ethernet_IP2,
  Ethernet_IP3,
  Ethernet_IP4,
  Ethernet_SM1,
  Ethernet_SM2,
  Ethernet_SM3,
  Ethernet_SM4,
  Ethernet_GAT1,
  Ethernet_GAT2,
  Ethernet_GAT3,
  Ethernet_GAT4,
  Ethernet_EN_GAT,
  WiFi_Type,
  WiFi_IP1,
  WiFi_IP2,
  WiFi_IP3,
  WiFi_IP4,
  WiFi_SM1,
  WiFi_SM2,
  WiFi_SM3,
  WiFi_SM4,
  WiFi_EN_Gateway,
  WiFi_GAT1,
  WiFi_GAT2,
  WiFi_GAT3,
  WiFi_GAT4,
  WiFi_IP2_IP1,
  WiFi_IP2_IP2,
  WiFi_IP2_IP3,
  WiFi_IP2_IP4,
  WiFi_IP2_SM1,
  WiFi_IP2_SM2,
  WiFi_IP2_SM3,
  WiFi_IP2_SM4,
  WiFi_IP2_EN_Gateway,
  WiFi_IP2_GAT1,
  WiFi_IP2_GAT2,
  WiFi_IP2_GAT3,
  WiFi_IP2_GAT4,
  WiFi_SSID,
  WiFi_PWD,
  WiFi_Secure_Type,
  WiFi_EN_DHCP,
  WiFi_DHCP_First_IP1,
  WiFi_DHCP_First_IP2,
  WiFi_DHCP_First_IP3,
  WiFi_DHCP_First_IP4,
  WiFi_DHCP_SM1,
  WiFi_DHCP_SM2,
  WiFi_DHCP_SM3,
  WiFi_DHCP_SM4,
  WiFi_Lease_Time,
  WiFi_Max_Client,
  WiFi_Channel,
  TLS_Enable,
  TLS_En_Server_Auth,
  TLS_Server_Auth_Certificate,
  TLS_En_Client_Auth,
  TLS_Client_CA_Certificate,
  TLS_Client_Auth_Certificate,
  TLS_Client_Auth_Key,
  TLS_Client_Auth_Key_Password,
  NTP_Server_URL,
  NTP_Poll_Time,
  J1939_BAUDRATE,
  J1939_TIMEOUT,
  J1939_PEER_TO_PEER,
  J1939_Device_ID,
  GSM_GPRS_PIN,
  GSM_GPRS_APN,
  GSM_GPRS_AUTHTYPE,
  GSM_GPRS_USERNAME,
  GSM_GPRS_PASSWORD,
  GSM_GPRS_ENABLE_SECOND_SIM,
  GSM_GPRS_PIN_2,
  GSM_GPRS_APN_2,
  GSM_GPRS_AUTHTYPE_2,
  GSM_GPRS_USERNAME_2,
  GSM_GPRS_PASSWORD_2,
  GSM_GPRS_MAIN_SIM,
  Count
};
}  // namespace pk

constexpr int kParamCount = pk::Count;
static_assert(kParamCount == 115);

// The table of the 115 keys, in file order.
const std::array<ParamDef, kParamCount>& paramDefs();
inline const ParamDef& paramDef(int key) { return paramDefs()[size_t(key)]; }
// Position of `key` (exact letter case), -1 when there is no such key.
int paramIndex(std::string_view key);

// The default of MQTT_ASync_Send_Time when ParGen.xml does not exist (when only its element is
// missing the default is empty).
inline constexpr const char* kAsyncSendTimeWithoutFile = "10";

class ParamSet {
 public:
  // Every value at its default, as a project without ParGen.xml has them.
  ParamSet();

  const QString& text(int key) const { return values_[size_t(key)]; }
  void setText(int key, const QString& value) { values_[size_t(key)] = value; }

  // Flags: set for "1"; an integer flag also for any text that reads as the integer 1.
  bool flag(int key) const;
  void setFlag(int key, bool on) { setText(key, on ? QStringLiteral("1") : QStringLiteral("0")); }

  // Lists: the chosen position, -1 when none (a list text that matches no item gives 0).
  int index(int key) const;
  // Chooses the item at `position`; for a list text an invalid position chooses the first item.
  void setIndex(int key, int position);

  friend bool operator==(const ParamSet&, const ParamSet&) = default;

 private:
  std::array<QString, kParamCount> values_;
};

// Reads the values below `root` by the file's rules: for each key the first child element of
// that exact name, converted by the key's form; a missing element or a text that does not convert
// gives that key its default (MQTT_ASync_Send_Time: empty).
ParamSet paramsFromXml(pugi::xml_node root);

// Reads ParGen.xml. A file that does not exist gives every default (MQTT_ASync_Send_Time "10")
// and returns true. A file that cannot be read or is not well-formed returns false with the
// reason (file, parser message, line and column) and leaves `out` as it was.
bool readParGen(const QString& path, ParamSet& out, QString* error);
// The same; `kept` receives the loaded document (nothing for a missing file) for the compiler.
bool readParGen(const QString& path, ParamSet& out, QString* error, std::shared_ptr<ProjectXml>* kept);
// Same for the bytes of a file; `what` names them in the error text.
bool parseParGen(const QByteArray& data, const QString& what, ParamSet& out, QString* error);

// The file's bytes: root Par_Gen with the 115 elements in table order, then the version comment.
QByteArray serializeParGen(const ParamSet& in);
// Writes ParGen.xml atomically; on failure the old file stays whole and `error` has the reason.
bool writeParGen(const QString& path, const ParamSet& in, QString* error);

}  // namespace kv
