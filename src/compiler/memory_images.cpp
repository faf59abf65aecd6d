/*
 * Builds the converter's parameter block and J1939 frame tables at their defaults and serialises
 * them into an ImageBuffer. Reset_Param_Block and Reset_Frame_Tables set the starting state.
 * Write_Param_Block stamps the byte-sum checksum into the block just before copying it, so it must
 * run after every field is set. Each writer takes the current position and returns the position
 * after its bytes, so calls chain. paramFieldDefs gives the decoder each named field's name,
 * offset, kind and size.
 */
#include "compiler/memory_images.h"

namespace kv {

std::span<const ParamFieldDef> paramFieldDefs() {
  using K = ParamFieldKind;
  // Built on the first call and kept for the program's life, so the returned span stays valid.
  // Text sizes come from the pb size constants.
  static const ParamFieldDef defs[] = {
      {"Baud_Rate", pb::Baud_Rate, K::U32, 4},
      {"Baud_Rate_2", pb::Baud_Rate_2, K::U32, 4},
      {"J1939_Address", pb::J1939_Address, K::U32, 4},
      {"IP_Address", pb::IP_Address, K::Address, 4},
      {"Subnet_Mask", pb::Subnet_Mask, K::Address, 4},
      {"Gateway", pb::Gateway, K::Address, 4},
      {"Rx_Data_Size", pb::Rx_Data_Size, K::U32, 4},
      {"Tx_Data_Size", pb::Tx_Data_Size, K::U32, 4},
      {"Rx_Frame_Count", pb::Rx_Frame_Count, K::U32, 4},
      {"Tx_Frame_Count", pb::Tx_Frame_Count, K::U32, 4},
      {"J1939_Options", pb::J1939_Options, K::U32, 4},
      {"Rx_Table_Add", pb::Rx_Table_Add, K::U32, 4},
      {"Tx_Table_Add", pb::Tx_Table_Add, K::U32, 4},
      {"GSM_Config", pb::GSM_Config, K::Text, pb::GSM_Config_Size},
      {"WiFi_SSID", pb::WiFi_SSID, K::Text, pb::WiFi_SSID_Size},
      {"WiFi_Password", pb::WiFi_Password, K::Text, pb::WiFi_Password_Size},
      {"DHCP_Flags", pb::DHCP_Flags, K::U16, 2},
      {"WiFi_DHCP_Server", pb::WiFi_DHCP_Server, K::U8, 1},
      {"WiFi_Secure_Type", pb::WiFi_Secure_Type, K::U8, 1},
      {"WiFi_DHCP_First_IP", pb::WiFi_DHCP_First_IP, K::Packed, 4},
      {"WiFi_DHCP_Mask", pb::WiFi_DHCP_Mask, K::Packed, 4},
      {"WiFi_Lease_Time", pb::WiFi_Lease_Time, K::U32, 4},
      {"WiFi_Max_Client", pb::WiFi_Max_Client, K::U8, 1},
      {"WiFi_Type", pb::WiFi_Type, K::U8, 1},
      {"WiFi_Channel", pb::WiFi_Channel, K::U8, 1},
      {"WiFi_Auto_Channel", pb::WiFi_Auto_Channel, K::U8, 1},
      {"WiFi_IP_Address", pb::WiFi_IP_Address, K::Address, 4},
      {"WiFi_Subnet_Mask", pb::WiFi_Subnet_Mask, K::Address, 4},
      {"WiFi_Gateway", pb::WiFi_Gateway, K::Address, 4},
      {"WiFi_IP_Address_2", pb::WiFi_IP_Address_2, K::Address, 4},
      {"WiFi_Subnet_Mask_2", pb::WiFi_Subnet_Mask_2, K::Address, 4},
      {"WiFi_Gateway_2", pb::WiFi_Gateway_2, K::Address, 4},
      {"Device_Name", pb::Device_Name, K::Text, pb::Device_Name_Size},
      {"Secondary_DNS", pb::Secondary_DNS, K::Address, 4},
      {"Primary_DNS", pb::Primary_DNS, K::Address, 4},
      {"MQTT_Area_Add", pb::MQTT_Area_Add, K::U32, 4},
      {"Checksum", pb::Checksum, K::U32, 4},
  };
  return defs;
}

// The caller must pass at least 0x7FC readable bytes.
uint32_t paramBlockChecksum(const uint8_t* block) {
  uint32_t sum = 0;
  // Stops before pb::Checksum, so the stored checksum never counts itself. With only Baud_Rate =
  // 250000 (0x0003D090) set, the bytes are 0x90, 0xD0, 0x03, 0x00, and the sum is 144 + 208 + 3 =
  // 355.
  for (int i = 0; i < pb::Checksum; ++i) sum += block[i];
  return sum;
}

// Every field lands at a fixed offset, reserved ones included, and together they cover exactly
// 0x20 bytes (kFrameRecordSize). p must have room for all 32.
void TJ1939_Frame::writeTo(uint8_t* p) const {
  putLE(p + 0x00, ID, 4);
  putLE(p + 0x04, Send_Timer, 4);
  putLE(p + 0x08, Timeout, 4);
  putLE(p + 0x0C, Data_Offset, 2);
  putLE(p + 0x0E, TP_Start, 2);
  putLE(p + 0x10, TP_NByte, 2);
  putLE(p + 0x12, Reserved_12, 2);
  putLE(p + 0x14, OnReq_Time, 4);
  putLE(p + 0x18, Reserved_18, 4);
  putLE(p + 0x1C, TP, 2);
  p[0x1E] = Frame_Flags;
  p[0x1F] = Reserved_1F;
}

// The exact inverse of writeTo: every byte is read back, so readFrom of a written record compares
// equal to the original frame.
TJ1939_Frame TJ1939_Frame::readFrom(const uint8_t* p) {
  TJ1939_Frame f;
  f.ID = getLE(p + 0x00, 4);
  f.Send_Timer = getLE(p + 0x04, 4);
  f.Timeout = getLE(p + 0x08, 4);
  f.Data_Offset = uint16_t(getLE(p + 0x0C, 2));
  f.TP_Start = uint16_t(getLE(p + 0x0E, 2));
  f.TP_NByte = uint16_t(getLE(p + 0x10, 2));
  f.Reserved_12 = uint16_t(getLE(p + 0x12, 2));
  f.OnReq_Time = getLE(p + 0x14, 4);
  f.Reserved_18 = getLE(p + 0x18, 4);
  f.TP = uint16_t(getLE(p + 0x1C, 2));
  f.Frame_Flags = p[0x1E];
  f.Reserved_1F = p[0x1F];
  return f;
}

void Reset_Param_Block(ParamBlock& block) {
  // Zeroing first leaves every byte not set below at 0, the checksum included; Write_Param_Block
  // computes the checksum later.
  block.bytes.fill(0);
  block.setU32(pb::Baud_Rate, 250000);
  block.setU32(pb::Baud_Rate_2, 250000);
  block.setU32(0x00C, 9600);  // reserved
  block.setOctets(pb::IP_Address, 192, 168, 2, 205);
  block.setOctets(pb::Subnet_Mask, 255, 255, 255, 0);
  block.setOctets(pb::Gateway, 255, 255, 255, 255);
  block.setU16(0x034, 10000);                             // reserved
  block.setU16(0x036, 10001);                             // reserved
  block.setU16(0x038, 10001);                             // reserved
  // Sets the eight reserved bytes 0x1B4–0x1BB to 8 each.
  for (int i = 0; i < 8; ++i) block.setU8(0x1B4 + i, 8);  // reserved
}

void Reset_Frame_Tables(FrameTables& tables) {
  // A default frame is not all zero: ID, Send_Timer, Timeout and OnReq_Time are 0xFFFFFFFF.
  tables.rx.fill(TJ1939_Frame{});
  tables.tx.fill(TJ1939_Frame{});
}

// Nothing is bounds-checked: the buffer must hold pos + 32768 bytes. Written at pos 0, the receive
// table starts at 0x80000 and the send table at 0x84000 on the device.
int Write_Frame_Tables(const FrameTables& tables, ImageBuffer& buffer, int pos) {
  for (const TJ1939_Frame& f : tables.rx) {
    f.writeTo(buffer.at(pos));
    pos += kFrameRecordSize;
  }
  for (const TJ1939_Frame& f : tables.tx) {
    f.writeTo(buffer.at(pos));
    pos += kFrameRecordSize;
  }
  return pos;
}

int Write_Param_Block(ParamBlock& block, ImageBuffer& buffer, int pos) {
  // The block is taken by non-const reference because the checksum is stored back into it. The
  // buffer must hold pos + 2048 bytes.
  block.setU32(pb::Checksum, paramBlockChecksum(block.bytes.data()));
  std::memcpy(buffer.at(pos), block.bytes.data(), block.bytes.size());
  return pos + kParamBlockSize;
}

}  // namespace kv
