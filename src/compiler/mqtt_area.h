#pragma once
// The MQTT record set and its serialised form, the MQTT area of the data image (at offset 0x8000
// of bank2.bin, device address 0x88000): broker connection, will and on-connect messages, TLS
// material, time server and the subscription and publication tables, pointers included.
//
// Texts are held as UTF-8; in the area each text is its UTF-8 bytes and one 0 byte. A pointer is
// the area's device address plus the offset of its target. Two kinds of text field exist:
//   TMQTTString   pointer, byte length, pointer again (12 bytes); empty: twelve 0 bytes
//   TMQTTPointer  a plain pointer; empty: points to the shared 0 byte at offset 0xDC
#include <cstdint>
#include <vector>

#include <QByteArray>

#include "compiler/memory_images.h"

namespace kv {

inline constexpr uint32_t kMqttHeaderSize = 0xDC;  // 220 bytes, then the shared 0 byte
inline constexpr uint32_t kMqttEmptyTextOffset = 0xDC;
inline constexpr uint32_t kMqttPoolStart = 0xDD;
inline constexpr uint32_t kMqttStringRecordSize = 12;
inline constexpr uint32_t kMqttSubscribeRecordSize = 27;
inline constexpr uint32_t kMqttPublishRecordSize = 49;

// Where each field of the 220-byte header starts. The writer puts every field at its offset here
// (a field written anywhere else fails the write) and the decoder reads them from here. A string
// field is a TMQTTString record (12 bytes); a pointer field is 4 bytes; a _Len follows its pointer.
namespace mqtt_header {
inline constexpr uint32_t Mode = 0x00;                       // 4 bytes
inline constexpr uint32_t Time_Poll = 0x04;                  // 4
inline constexpr uint32_t Server_Address = 0x08;             // pointer
inline constexpr uint32_t Server_Port = 0x0C;                // 2
inline constexpr uint32_t Connect_Struct_ID = 0x0E;          // "MQTC"
inline constexpr uint32_t Struct_Version = 0x12;             // 4
inline constexpr uint32_t MQTTVersion = 0x16;                // 1
inline constexpr uint32_t ClientID = 0x17;                   // string
inline constexpr uint32_t KeepAliveInterval = 0x23;          // 2
inline constexpr uint32_t CleanSession = 0x25;               // 1
inline constexpr uint32_t WillFlag = 0x26;                   // 1
inline constexpr uint32_t Will_Struct_ID = 0x27;             // "MQTW"
inline constexpr uint32_t Will_Struct_Version = 0x2B;        // 4
inline constexpr uint32_t Will_TopicName = 0x2F;             // string
inline constexpr uint32_t Will_Message = 0x3B;               // string
inline constexpr uint32_t Will_Retained = 0x47;              // 1
inline constexpr uint32_t Will_QoS = 0x48;                   // 1
inline constexpr uint32_t Username = 0x49;                   // string
inline constexpr uint32_t Password = 0x55;                   // string
inline constexpr uint32_t Topic_Filter_Count = 0x61;         // 4
inline constexpr uint32_t Topic_Filters = 0x65;              // pointer
inline constexpr uint32_t Topic_Filter_QoS = 0x69;           // pointer
inline constexpr uint32_t Subscribe_Data = 0x6D;             // pointer
inline constexpr uint32_t Publish_Topic_Count = 0x71;        // 4
inline constexpr uint32_t Publish_Data = 0x75;               // pointer
inline constexpr uint32_t TLS_Flag = 0x79;                   // 4
inline constexpr uint32_t TLS_Server_Authentication = 0x7D;  // 4
inline constexpr uint32_t TLS_Server_Cert = 0x81;            // pointer
inline constexpr uint32_t TLS_Server_Cert_Len = 0x85;        // 4
inline constexpr uint32_t TLS_Client_Authentication = 0x89;  // 4
inline constexpr uint32_t TLS_Client_Cert = 0x8D;            // pointer
inline constexpr uint32_t TLS_Client_Cert_Len = 0x91;        // 4
inline constexpr uint32_t TLS_Client_Key = 0x95;             // pointer
inline constexpr uint32_t TLS_Client_Key_Len = 0x99;         // 4
inline constexpr uint32_t TLS_Client_Key_Password = 0x9D;    // 4
inline constexpr uint32_t TLS_Client_Key_Pass = 0xA1;        // pointer
inline constexpr uint32_t NTP_Server_Address = 0xA5;         // pointer
inline constexpr uint32_t NTP_Server_Poll = 0xA9;            // 4
inline constexpr uint32_t onconnectFlag = 0xAD;              // 1
inline constexpr uint32_t onconnect_topicName = 0xAE;        // string
inline constexpr uint32_t conn_message = 0xBA;               // string
inline constexpr uint32_t reteined = 0xC6;                   // 1
inline constexpr uint32_t qos = 0xC7;                        // 1
inline constexpr uint32_t topic_answer_dali = 0xC8;          // string
inline constexpr uint32_t TLS_CA_Cert = 0xD4;                // pointer
inline constexpr uint32_t TLS_CA_Cert_Len = 0xD8;            // 4
static_assert(TLS_CA_Cert_Len + 4 == kMqttHeaderSize);
}  // namespace mqtt_header

struct TMQTTString {
  QByteArray CString;    // UTF-8, without the final 0
  uint32_t Address = 0;  // offset in the area, 0 when empty
  uint32_t Len = 0;      // UTF-8 byte count
};

struct TMQTTPointer {
  QByteArray Text;   // UTF-8
  uint32_t Add = 0;  // offset in the area; kMqttEmptyTextOffset when empty
};

struct TMQTT_Subscribe_Data {
  uint32_t Position = 0;
  uint32_t Length = 0;
  uint32_t Type_SubData = 0;
  TMQTTPointer Input_Template;
  TMQTTPointer Output_Template;
  uint32_t IP_Address = 0;
  uint16_t Port = 0;
  uint8_t Proto = 0;
};

struct TMQTT_Publish_Data {
  TMQTTPointer Description;
  TMQTTString Publish_Topic;
  uint8_t Retained = 0;
  uint32_t QoS = 0;
  TMQTTPointer Input_Template;
  TMQTTPointer Output_Template;
  uint32_t Source_IP_Address = 0;
  uint32_t Position = 0;
  uint16_t Length = 0;
  uint16_t Type_Data = 0;
  uint32_t Timer = 0;
  uint32_t Options = 0;  // bit 0 on change, bit 1 on command, bit 2 on timer
};

struct TMQTTPacket_WillOption {
  char Struct_ID[4] = {0, 0, 0, 0};
  uint32_t Struct_Version = 0;
  TMQTTString TopicName;
  TMQTTString Message;  // WillMessage
  uint8_t Retained = 0;
  uint8_t QoS = 0;
};

struct TMQTTPacket_ConnectData {
  char Struct_ID[4] = {0, 0, 0, 0};
  uint32_t Struct_Version = 0;
  uint8_t MQTTVersion = 0;
  TMQTTString ClientID;
  uint16_t KeepAliveInterval = 0;
  uint8_t CleanSession = 0;
  uint8_t WillFlag = 0;
  TMQTTPacket_WillOption Will;
  TMQTTString Username;
  TMQTTString Password;
};

struct TMQTTPacket_OnConnectOptions {
  TMQTTString topicName;
  TMQTTString conn_message;
  uint8_t reteined = 0;
  uint8_t qos = 0;
  TMQTTString topic_answer_dali;
};

struct TMQTT {
  uint32_t Mode = 0;
  uint32_t Time_Poll = 0;
  TMQTTPointer Server_Address;
  uint16_t Server_Port = 0;
  TMQTTPacket_ConnectData Connect_Data;

  uint32_t Topic_Filter_Count = 0;
  uint32_t Topic_Filters_Add = 0;
  uint32_t Topic_Filter_QoS_Add = 0;
  uint32_t Subscribe_Data_Add = 0;
  uint32_t Publish_Topic_Count = 0;
  uint32_t Publish_Data_Add = 0;

  uint32_t TLS_Flag = 0;
  uint32_t TLS_Server_Authentication = 0;
  TMQTTPointer TLS_Server_Cert;
  uint32_t TLS_Server_Cert_Len = 0;
  uint32_t TLS_Client_Authentication = 0;
  TMQTTPointer TLS_Client_Cert;
  uint32_t TLS_Client_Cert_Len = 0;
  TMQTTPointer TLS_Client_Key;
  uint32_t TLS_Client_Key_Len = 0;
  uint32_t TLS_Client_Key_Password = 0;
  TMQTTPointer TLS_Client_Key_Pass;
  TMQTTPointer NTP_Server_Address;
  uint32_t NTP_Server_Poll = 0;
  uint8_t onconnectFlag = 0;
  TMQTTPacket_OnConnectOptions onconnect;
  TMQTTPointer TLS_CA_Cert;
  uint32_t TLS_CA_Cert_Len = 0;

  std::vector<TMQTTString> Topic_Filters;
  std::vector<uint32_t> Topic_Filter_QoS;
  std::vector<TMQTT_Subscribe_Data> Subscribe_Data;
  std::vector<TMQTT_Publish_Data> Publish_Data;

  // Size of the area as laid out by Lay_Out_MQTT_Area.
  uint32_t Area_Size = 0;
};

// Every number 0, every text empty, the structure identifiers MQTC / MQTW, MQTTVersion 4, and one
// empty entry in each of the four arrays.
void Reset_MQTT(TMQTT& mqtt);
// Gives every text and array its offset in the area and fills the Address / Len / _Add fields
// and the two counts; sets Area_Size.
void Lay_Out_MQTT_Area(TMQTT& mqtt);
// Appends the area laid out before, with pointers relative to `base`; returns the new position,
// or -1 (with the buffer's bytes from `pos` undefined) when the area does not fit the buffer or
// the bytes written differ from Area_Size.
int Write_MQTT_Area(const TMQTT& mqtt, uint32_t base, ImageBuffer& buffer, int pos);

}  // namespace kv
