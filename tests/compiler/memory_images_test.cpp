// Byte facts of the parameter block, the frame records and the MQTT area.
#include <gtest/gtest.h>

#include "compiler/memory_images.h"
#include "compiler/mqtt_area.h"
#include "project_fixture.h"

using namespace kv;
using namespace kv::test;

namespace {

QByteArray writtenBlock(ParamBlock& b) {
  ImageBuffer img(kParamImageCapacity);
  img.length = Write_Param_Block(b, img, 0);
  return img.bytes();
}

QByteArray writtenArea(TMQTT& m) {
  Lay_Out_MQTT_Area(m);
  ImageBuffer img(kDataImageCapacity);
  img.length = Write_MQTT_Area(m, kMqttAreaDeviceAddress, img, 0);
  EXPECT_EQ(uint32_t(img.length), m.Area_Size);
  return img.bytes();
}

}  // namespace

TEST(ParamBlock, DefaultsAndTheirChecksum) {
  ParamBlock b;
  b.bytes.fill(0xAA);  // nothing survives a reset
  Reset_Param_Block(b);
  const QByteArray img = writtenBlock(b);
  ASSERT_EQ(img.size(), 2048);

  // The non-zero defaults, little-endian, addresses in dotted order.
  EXPECT_EQ(img.mid(0x000, 8), hex("90 D0 03 00 90 D0 03 00"));  // 250000 twice
  EXPECT_EQ(img.mid(0x00C, 4), hex("80 25 00 00"));              // 9600
  EXPECT_EQ(img.mid(0x028, 12), hex("C0 A8 02 CD FF FF FF 00 FF FF FF FF"));
  EXPECT_EQ(img.mid(0x034, 6), hex("10 27 11 27 11 27"));  // 10000, 10001, 10001
  EXPECT_EQ(img.mid(0x1B4, 8), hex("08 08 08 08 08 08 08 08"));

  // The checksum is the sum of the non-zero default bytes: nothing else is set.
  uint32_t expected = 0x90 + 0xD0 + 0x03 + 0x90 + 0xD0 + 0x03 + 0x80 + 0x25 + 0xC0 + 0xA8 + 0x02 + 0xCD + 3 * 0xFF +
                      4 * 0xFF + 0x10 + 0x27 + 2 * (0x11 + 0x27) + 8 * 8;
  EXPECT_EQ(le(img, 0x7FC), expected);
  int nonZero = 0;
  for (int i = 0; i < 0x7FC; ++i) nonZero += img[i] != 0;
  EXPECT_EQ(nonZero, 6 + 2 + 11 + 6 + 8);

  // Raising one byte by k raises the sum by k; the checksum bytes themselves are not summed.
  b.bytes[0x7FB] += 5;
  b.setU32(pb::Checksum, 0xFFFFFFFF);
  EXPECT_EQ(le(writtenBlock(b), 0x7FC), expected + 5);
}

TEST(FrameTables, DefaultRecordsAndOrder) {
  FrameTables t;
  t.rx[0].ID = 1;
  Reset_Frame_Tables(t);
  t.tx[511].ID = 0x11223344;
  ImageBuffer img(kDataImageCapacity);
  EXPECT_EQ(Write_Frame_Tables(t, img, 0), 32768);
  const QByteArray unused = hex("FFFFFFFF FFFFFFFF FFFFFFFF 0000 0000 0000 0000 FFFFFFFF 00000000 0000 00 00");
  EXPECT_EQ(img.data.mid(0, 32), unused);
  EXPECT_EQ(img.data.mid(0x4000 - 32, 32), unused);  // last receive record
  EXPECT_EQ(img.data.mid(0x4000, 32), unused);       // first send record
  EXPECT_EQ(img.data.mid(0x8000 - 32, 4), hex("44 33 22 11"));

  TJ1939_Frame f;
  f.ID = 0x18F00400, f.Send_Timer = 100, f.Timeout = 0, f.Data_Offset = 0x1234, f.TP_Start = 2, f.TP_NByte = 9;
  f.OnReq_Time = 7, f.TP = 1, f.Frame_Flags = 0x71;
  uint8_t rec[32];
  f.writeTo(rec);
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(rec), 32),
            hex("0004F018 64000000 00000000 3412 0200 0900 0000 07000000 00000000 0100 71 00"));
  EXPECT_EQ(TJ1939_Frame::readFrom(rec), f);
}

TEST(MqttArea, EmptyAreaIs221BytesWithSharedEmptyText) {
  TMQTT m;
  Reset_MQTT(m);
  m.Subscribe_Data.clear(), m.Topic_Filters.clear(), m.Topic_Filter_QoS.clear(), m.Publish_Data.clear();
  const QByteArray a = writtenArea(m);
  ASSERT_EQ(a.size(), 221);
  EXPECT_EQ(a.mid(0x0E, 4), QByteArray("MQTC"));
  EXPECT_EQ(a.mid(0x27, 4), QByteArray("MQTW"));
  EXPECT_EQ(a[0x16], 4);
  // The four array pointers read 0x88000, both counts 0.
  for (int off : {0x65, 0x69, 0x6D, 0x75}) EXPECT_EQ(le(a, off), 0x88000u) << off;
  EXPECT_EQ(le(a, 0x61), 0u);
  EXPECT_EQ(le(a, 0x71), 0u);
  // Empty plain pointers all point to the 0 byte at 0xDC; empty string records are 12 zeros.
  for (int off : {0x08, 0x81, 0x8D, 0x95, 0xA1, 0xA5, 0xD4}) EXPECT_EQ(le(a, off), 0x880DCu) << off;
  for (int off : {0x17, 0x2F, 0x3B, 0x49, 0x55, 0xAE, 0xBA, 0xC8}) EXPECT_EQ(a.mid(off, 12), QByteArray(12, 0)) << off;
  EXPECT_EQ(a[0xDC], 0);
  // Nothing but the identifiers, the version and the pointers is set.
  int nonZero = 0;
  for (char c : a) nonZero += c != 0;
  EXPECT_EQ(nonZero, 4 + 4 + 1 + 4 * 2 + 7 * 3);  // 00 80 08 00 and DC 80 08 00
}

TEST(MqttArea, TextsAndArraysInLayoutOrder) {
  TMQTT m;
  Reset_MQTT(m);
  m.Server_Address.Text = "b";
  m.Connect_Data.ClientID.CString = "\xC3\xA9";  // one character, two UTF-8 bytes
  m.TLS_CA_Cert.Text = "ca";
  // Two subscriptions, the first with an empty topic; one publication.
  m.Topic_Filters.assign(2, TMQTTString{});
  m.Topic_Filters[1].CString = "t2";
  m.Topic_Filter_QoS = {1, 2};
  m.Subscribe_Data.assign(2, TMQTT_Subscribe_Data{});
  m.Subscribe_Data[0].Input_Template.Text = "in0";
  m.Subscribe_Data[1].Position = 5;
  m.Publish_Data.assign(1, TMQTT_Publish_Data{});
  m.Publish_Data[0].Description.Text = "d";
  m.Publish_Data[0].Publish_Topic.CString = "p";
  m.Publish_Data[0].Output_Template.Text = "o";
  m.Publish_Data[0].Retained = 1;
  m.Publish_Data[0].Options = 5;

  const QByteArray a = writtenArea(m);
  const uint32_t B = 0x88000;
  // Header texts from 0xDD: "b", the client id, the CA certificate.
  EXPECT_EQ(le(a, 0x08), B + 0xDD);
  EXPECT_EQ(a.mid(0x17, 12), hex("DF800800 02000000 DF800800"));  // 0xDF, length 2 (bytes, not characters)
  EXPECT_EQ(le(a, 0xD4), B + 0xE2);
  EXPECT_EQ(le(a, 0xD8), 2u);
  EXPECT_EQ(a.mid(0xDD, 8), QByteArray("b\0\xC3\xA9\0ca\0", 8));
  // Subscriptions: topic array at 0xE5, then the one non-empty topic text, QoS array, records.
  EXPECT_EQ(le(a, 0x61), 2u);
  EXPECT_EQ(le(a, 0x65), B + 0xE5);
  EXPECT_EQ(a.mid(0xE5, 12), QByteArray(12, 0));
  EXPECT_EQ(a.mid(0xF1, 12), hex("FD800800 02000000 FD800800"));
  EXPECT_EQ(a.mid(0xFD, 3), QByteArray("t2\0", 3));
  EXPECT_EQ(le(a, 0x69), B + 0x100);
  EXPECT_EQ(a.mid(0x100, 8), hex("01000000 02000000"));
  EXPECT_EQ(le(a, 0x6D), B + 0x108);
  const QByteArray sub0 = a.mid(0x108, 27), sub1 = a.mid(0x108 + 27, 27);
  EXPECT_EQ(le(sub0, 12), B + 0x13E);  // its template follows the records
  EXPECT_EQ(le(sub0, 16), B + 0xDC);
  EXPECT_EQ(le(sub1, 0), 5u);
  EXPECT_EQ(le(sub1, 12), B + 0xDC);
  EXPECT_EQ(a.mid(0x13E, 4), QByteArray("in0\0", 4));
  // Publication record, then its Description, topic and Output_Template.
  EXPECT_EQ(le(a, 0x71), 1u);
  EXPECT_EQ(le(a, 0x75), B + 0x142);
  EXPECT_EQ(a.mid(0x142, 49),
            hex("73810800 75810800 01000000 75810800 01 00000000 DC800800 77810800 00000000 00000000 0000 0000 "
                "00000000 05000000"));
  EXPECT_EQ(a.mid(0x173), QByteArray("d\0p\0o\0", 6));
  EXPECT_EQ(m.Area_Size, uint32_t(0x173 + 6));
}

// The writer checks every write against the buffer: an area that does not fit, or a layout that
// no longer matches what is written, fails instead of writing past the end.
TEST(MqttArea, WriterNeverPassesTheBuffer) {
  TMQTT m;
  Reset_MQTT(m);
  m.Server_Address.Text = QByteArray(1000, 'b');
  Lay_Out_MQTT_Area(m);
  ImageBuffer small(600);
  EXPECT_EQ(Write_MQTT_Area(m, kMqttAreaDeviceAddress, small, 0), -1);
  ImageBuffer big(kDataImageCapacity);
  EXPECT_EQ(Write_MQTT_Area(m, kMqttAreaDeviceAddress, big, kDataImageCapacity - 100), -1);
  EXPECT_EQ(Write_MQTT_Area(m, kMqttAreaDeviceAddress, big, 0), int(m.Area_Size));
  m.NTP_Server_Address.Text = "changed after the layout";
  EXPECT_EQ(Write_MQTT_Area(m, kMqttAreaDeviceAddress, big, 0), -1);
}
