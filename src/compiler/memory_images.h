#pragma once
// The converter's two memory images: the parameter block (bank1.bin, 2048 bytes, loaded at device
// address 0x07000) and the data image (bank2.bin, loaded at 0x80000): the J1939 receive table,
// the J1939 send table and the MQTT area.
//
// Every multi-byte field is little-endian and records are packed. Every compilation starts from
// the defaults set here.
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include <QByteArray>

namespace kv {

// Device addresses and sizes fixed by the converter's memory map.
inline constexpr uint32_t kParamBlockDeviceAddress = 0x07000;
inline constexpr uint32_t kDataImageDeviceAddress = 0x80000;
inline constexpr uint32_t kRxTableDeviceAddress = 0x80000;
inline constexpr uint32_t kTxTableDeviceAddress = 0x84000;
inline constexpr uint32_t kMqttAreaDeviceAddress = 0x88000;

inline constexpr int kParamBlockSize = 2048;
inline constexpr int kFrameRecordSize = 32;
inline constexpr int kFrameTableRecords = 512;
inline constexpr int kFrameTableSize = kFrameRecordSize * kFrameTableRecords;  // 16384
inline constexpr int kFrameTablesSize = 2 * kFrameTableSize;                   // 32768
inline constexpr int kParamImageCapacity = 0x20000;
inline constexpr int kDataImageCapacity = 0x80000;
inline constexpr int kMqttAreaCapacity = kDataImageCapacity - kFrameTablesSize;  // 0x78000

// Little-endian stores and loads on raw bytes.
inline void putLE(uint8_t* p, uint32_t v, int width) {
  for (int i = 0; i < width; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint32_t getLE(const uint8_t* p, int width) {
  uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= uint32_t(p[i]) << (8 * i);
  return v;
}

// Offsets of the named fields of the parameter block. Everything else is reserved: written with
// its default (a few reserved fields hold non-zero values) and never set by this model.
namespace pb {
inline constexpr int Baud_Rate = 0x000;       // u32
inline constexpr int Baud_Rate_2 = 0x004;     // u32
inline constexpr int J1939_Address = 0x01C;   // u32
inline constexpr int IP_Address = 0x028;      // 4 x u8, dotted order
inline constexpr int Subnet_Mask = 0x02C;     // 4 x u8
inline constexpr int Gateway = 0x030;         // 4 x u8
inline constexpr int Rx_Data_Size = 0x074;    // u32
inline constexpr int Tx_Data_Size = 0x078;    // u32
inline constexpr int Rx_Frame_Count = 0x090;  // u32
inline constexpr int Tx_Frame_Count = 0x094;  // u32
inline constexpr int J1939_Options = 0x098;   // u32, bit 0 peer-to-peer
inline constexpr int Rx_Table_Add = 0x0CC;    // u32
inline constexpr int Tx_Table_Add = 0x0D0;    // u32
inline constexpr int GSM_Config = 0x214;      // 512 x u8
inline constexpr int GSM_Config_Size = 512;
inline constexpr int WiFi_SSID = 0x47C;  // 32 x u8
inline constexpr int WiFi_SSID_Size = 32;
inline constexpr int WiFi_Password = 0x49C;  // 64 x u8
inline constexpr int WiFi_Password_Size = 64;
inline constexpr int DHCP_Flags = 0x4E8;          // u16
inline constexpr int WiFi_DHCP_Server = 0x4EA;    // u8
inline constexpr int WiFi_Secure_Type = 0x4EB;    // u8
inline constexpr int WiFi_DHCP_First_IP = 0x4EC;  // u32, packed
inline constexpr int WiFi_DHCP_Mask = 0x4F0;      // u32, packed
inline constexpr int WiFi_Lease_Time = 0x4F4;     // u32
inline constexpr int WiFi_Max_Client = 0x4F8;     // u8
inline constexpr int WiFi_Type = 0x4F9;           // u8
inline constexpr int WiFi_Channel = 0x4FA;        // u8
inline constexpr int WiFi_Auto_Channel = 0x4FB;   // u8
inline constexpr int WiFi_IP_Address = 0x4FC;     // 4 x u8
inline constexpr int WiFi_Subnet_Mask = 0x500;    // 4 x u8
inline constexpr int WiFi_Gateway = 0x504;        // 4 x u8
inline constexpr int WiFi_IP_Address_2 = 0x508;   // 4 x u8
inline constexpr int WiFi_Subnet_Mask_2 = 0x50C;  // 4 x u8
inline constexpr int WiFi_Gateway_2 = 0x510;      // 4 x u8
inline constexpr int Device_Name = 0x514;         // 32 x u8
inline constexpr int Device_Name_Size = 32;
inline constexpr int Secondary_DNS = 0x53C;  // 4 x u8
inline constexpr int Primary_DNS = 0x58C;    // 4 x u8
inline constexpr int MQTT_Area_Add = 0x590;  // u32
inline constexpr int Checksum = 0x7FC;       // u32
}  // namespace pb

// How a named field of the parameter block reads, for the image decoder.
enum class ParamFieldKind { U8, U16, U32, Address, Packed, Text };
struct ParamFieldDef {
  const char* name;
  int offset;
  ParamFieldKind kind;
  int size;  // bytes
};
// The named fields in offset order (Checksum last).
std::span<const ParamFieldDef> paramFieldDefs();

// The parameter block: 2048 bytes with named fields at fixed offsets.
struct ParamBlock {
  std::array<uint8_t, kParamBlockSize> bytes{};

  void setU8(int off, uint32_t v) { bytes[size_t(off)] = uint8_t(v); }
  void setU16(int off, uint32_t v) { putLE(&bytes[size_t(off)], v, 2); }
  void setU32(int off, uint32_t v) { putLE(&bytes[size_t(off)], v, 4); }
  void setOctets(int off, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    bytes[size_t(off)] = a, bytes[size_t(off) + 1] = b, bytes[size_t(off) + 2] = c, bytes[size_t(off) + 3] = d;
  }
  uint32_t u8(int off) const { return bytes[size_t(off)]; }
  uint32_t u16(int off) const { return getLE(&bytes[size_t(off)], 2); }
  uint32_t u32(int off) const { return getLE(&bytes[size_t(off)], 4); }
};

// The sum of bytes 0x000-0x7FB as unsigned 8-bit values into a 32-bit sum.
uint32_t paramBlockChecksum(const uint8_t* block);

// A J1939 frame record, 32 bytes in the image, used by both tables.
struct TJ1939_Frame {
  uint32_t ID = 0xFFFFFFFF;
  uint32_t Send_Timer = 0xFFFFFFFF;
  uint32_t Timeout = 0xFFFFFFFF;
  uint16_t Data_Offset = 0;
  uint16_t TP_Start = 0;
  uint16_t TP_NByte = 0;
  uint16_t Reserved_12 = 0;
  uint32_t OnReq_Time = 0xFFFFFFFF;
  uint32_t Reserved_18 = 0;
  uint16_t TP = 0;
  uint8_t Frame_Flags = 0;
  uint8_t Reserved_1F = 0;

  void writeTo(uint8_t* p) const;
  static TJ1939_Frame readFrom(const uint8_t* p);
  bool operator==(const TJ1939_Frame&) const = default;
};

// Frame_Flags bits.
namespace frame_flags {
inline constexpr uint8_t Rx_On_Request = 0x80;
inline constexpr uint8_t Tx_Always = 0x01;
inline constexpr uint8_t Tx_On_Request = 0x40;
inline constexpr uint8_t Tx_On_Data_Change = 0x20;
inline constexpr uint8_t Tx_On_Timer = 0x10;
}  // namespace frame_flags

struct FrameTables {
  std::array<TJ1939_Frame, kFrameTableRecords> rx;
  std::array<TJ1939_Frame, kFrameTableRecords> tx;
};

// An image under construction: a preallocated buffer and the number of bytes used.
struct ImageBuffer {
  // The buffer is not cleared: every byte up to `length` is written by the image's writer.
  explicit ImageBuffer(int capacity) : data(capacity, Qt::Uninitialized) {}
  QByteArray data;
  int length = 0;
  uint8_t* at(int pos) { return reinterpret_cast<uint8_t*>(data.data()) + pos; }
  QByteArray bytes() const { return data.left(length); }
};

void Reset_Param_Block(ParamBlock& block);
void Reset_Frame_Tables(FrameTables& tables);
// Appends the receive table and then the send table; returns pos + 32768.
int Write_Frame_Tables(const FrameTables& tables, ImageBuffer& buffer, int pos);
// Stores the checksum, then appends the 2048 bytes; returns pos + 2048.
int Write_Param_Block(ParamBlock& block, ImageBuffer& buffer, int pos);

}  // namespace kv
