// The image decoder: what the compiler wrote reads back, and damage is named.
#include <cstring>

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "compiler/bank_decoder.h"
#include "project_fixture.h"

using namespace kv;
using namespace kv::test;

namespace {

// Builds one project that fills every part the decoder reads: parameters, including three secrets,
// a publication, a subscription, a receive frame and a send frame.
std::pair<QByteArray, QByteArray> sampleImages() {
  ProjectFolder p;
  p.parGen({{"Ethernet_IP1", "10"},
            {"Ethernet_IP4", "7"},
            {"MQTT_Server_URL", "broker"},
            {"MQTT_Password", "pw"},
            {"WiFi_PWD", "wifi"},
            {"GSM_GPRS_PIN", "1234"},
            {"J1939_TIMEOUT", "2"}});
  // The first list holds publications and the second subscriptions, so the report is expected to
  // show one of each.
  p.topics({{{"Topic", "a/b"},
             {"Retained", "Y"},
             {"QoS", "1"},
             {"DataType", "Int"},
             {"Template", "x\r\ny"},
             {"OnTimer", "Y"},
             {"Time", "500"},
             {"Mnemonic", "m"}}},
           {{{"Topic", "c"}, {"QoS", "2"}, {"Template", "@x8.8@"}}}, "Y");
  p.receive({{{"DP", "0"}, {"PGN", "65226"}, {"SA", "3"}, {"Delete", "Y"}}});
  p.send({{{"Priority", "6"}, {"PGN", "61444"}, {"On_Timer", "Y"}, {"SendTimer", "100"}}});
  // First comes the parameter image (bank 1), then the data image (bank 2).
  return compileImages(p);
}

// Looks up a field by name with a linear search and returns Undefined when it is absent, so a
// missing field makes the comparison fail instead of throwing.
QJsonValue field(const QList<DecodedField>& fields, const char* name) {
  for (const DecodedField& f : fields)
    if (f.name == QLatin1String(name)) return f.value;
  return QJsonValue::Undefined;
}

}  // namespace

TEST(BankInspect, ReadsBackWhatTheCompilerWrote) {
  const auto [b1, b2] = sampleImages();
  // showSecrets is set so that the Wi-Fi password, the PIN and the MQTT password come back as
  // plain text and can be compared.
  const BankReport r = inspectBanks(b1, &b2, {.showSecrets = true});
  EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join(u'\n').toStdString();
  // Ethernet_IP1 = 10 and Ethernet_IP4 = 7 appear as the first and last parts of the dotted
  // address.
  EXPECT_EQ(field(r.parameters, "IP_Address"), QJsonValue(QStringLiteral("10.168.0.7")));
  EXPECT_EQ(field(r.parameters, "WiFi_Password"), QJsonValue(QStringLiteral("wifi")));
  EXPECT_EQ(field(r.parameters, "GSM_Config").toArray().first(), QJsonValue(QStringLiteral("PIN=1234")));
  ASSERT_EQ(r.receiveFrames.size(), 1);
  EXPECT_EQ(field(r.receiveFrames[0], "PGN"), QJsonValue(65226));
  EXPECT_EQ(field(r.receiveFrames[0], "SA"), QJsonValue(3));
  // J1939_TIMEOUT 2 is stored as 2000, matching the factor of 1000 seen in the frame tests, where
  // 5 becomes 0x1388.
  EXPECT_EQ(field(r.receiveFrames[0], "Timeout"), QJsonValue(2000));
  ASSERT_EQ(r.sendFrames.size(), 1);
  EXPECT_EQ(field(r.sendFrames[0], "Priority"), QJsonValue(6));
  EXPECT_EQ(field(r.sendFrames[0], "PGN"), QJsonValue(61444));
  EXPECT_EQ(field(r.sendFrames[0], "Send_Timer"), QJsonValue(100));
  EXPECT_EQ(field(r.mqttHeader, "Server_Address"), QJsonValue(QStringLiteral("broker")));
  EXPECT_EQ(field(r.mqttHeader, "Password"), QJsonValue(QStringLiteral("pw")));
  ASSERT_EQ(r.subscriptions.size(), 1);
  EXPECT_EQ(field(r.subscriptions[0], "Topic"), QJsonValue(QStringLiteral("c")));
  EXPECT_EQ(field(r.subscriptions[0], "QoS"), QJsonValue(2));
  EXPECT_EQ(field(r.subscriptions[0], "Position"), QJsonValue(1));
  ASSERT_EQ(r.publications.size(), 1);
  EXPECT_EQ(field(r.publications[0], "Output_Template"), QJsonValue(QStringLiteral("x\r\ny")));
  EXPECT_EQ(field(r.publications[0], "Timer"), QJsonValue(500));
  EXPECT_EQ(field(r.publications[0], "Description"), QJsonValue(QStringLiteral("m")));
  // In the text form, the CR LF inside the template is escaped as \r\n within quotes.
  EXPECT_TRUE(r.toText().contains(QStringLiteral("Output_Template \"x\\r\\ny\"")));
}

TEST(BankInspect, SecretsAreMaskedUnlessAskedFor) {
  const auto [b1, b2] = sampleImages();
  // No options are passed, so the masking defaults apply.
  const BankReport r = inspectBanks(b1, &b2);
  const QString text = r.toText();
  for (const char* secret : {"wifi", "PIN=1234", "\"pw\""})
    EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
  // A masked value gives only its length: "pw" is 2 bytes.
  EXPECT_EQ(field(r.mqttHeader, "Password"), QJsonValue(QStringLiteral("<hidden: 2 bytes>")));
  EXPECT_EQ(field(r.mqttHeader, "Server_Address"), QJsonValue(QStringLiteral("broker")));
}

TEST(BankInspect, NamesWhatIsWrong) {
  const auto [b1, b2] = sampleImages();
  // The MQTT area starts right after the frame tables in the data image, so every area offset
  // below is added to this value.
  const int area = kFrameTablesSize;
  struct Case {
    const char* what;
    std::function<void(QByteArray&, QByteArray&)> damage;
    const char* problem;
  };
  // Each case damages copies of the images in one way and names a substring its problem line must
  // contain.
  const Case cases[] = {
      {"a changed byte", [](QByteArray& p, QByteArray&) { p[0x100] = 1; }, "checksum"},
      {"a short parameter image", [](QByteArray& p, QByteArray&) { p.chop(1); }, "exactly 2048"},
      {"a wrong table address",
       [](QByteArray& p, QByteArray&) {
         // Clearing this byte alone would also break the checksum.
         p[pb::Tx_Table_Add + 1] = 0;
         // The byte at 0x7FC is lowered by 0x40 to keep the checksum in step with the cleared
         // address byte, so the problem reported is the table address.
         p[0x7FC] = char(p[0x7FC] - 0x40);
       },
       "Tx_Table_Add"},
      {"a pointer outside the area", [area](QByteArray&, QByteArray& d) { d[area + 0x08 + 2] = 0x09; },
       "Server_Address points to"},
      {"a text without its 0", [](QByteArray&, QByteArray& d) { d.chop(1); }, "no 0-terminated text"},
      {"a wrong text length", [area](QByteArray&, QByteArray& d) { d[area + 0x55 + 4] = 9; },
       "Password counts 9 bytes"},
      {"two different pointers", [area](QByteArray&, QByteArray& d) { d[area + 0x55 + 8] = 0; },
       "two different pointers"},
      {"an array beyond the area", [area](QByteArray&, QByteArray& d) { d[area + 0x71 + 2] = 1; }, "Publish_Data"},
      {"a record beyond the count", [](QByteArray&, QByteArray& d) { d[kFrameRecordSize * 3] = 0; },
       "receive record 4"},
      {"a short data image", [](QByteArray&, QByteArray& d) { d.truncate(kFrameTablesSize + 100); }, "at least"},
      {"MQTC", [area](QByteArray&, QByteArray& d) { d[area + 0x0E] = 'X'; }, "MQTC"},
  };
  for (const Case& c : cases) {
    // Copies are taken, so every case starts from the undamaged sample.
    QByteArray p = b1, d = b2;
    c.damage(p, d);
    const BankReport r = inspectBanks(p, &d);
    EXPECT_TRUE(r.problems.join(u'\n').contains(QLatin1String(c.problem)))
        << c.what << ": " << r.problems.join(u'\n').toStdString();
  }
}

// A hostile data image: many subscription records whose templates all lead into one long text.
// Each text is decoded once and the texts shown never add up to more than the area holds, so the
// report stays in proportion to the image (it used to grow with records x text and run out of
// memory).
TEST(BankInspect, TextsSharedByManyPointersAreBounded) {
  // There are 400 records, each with texts inside one 100000-byte run; decoded separately they
  // would add up to about 40 million characters.
  const int records = 400, textSize = 100000;
  // The pool holds, in order, the 12-byte topic records, the 4-byte QoS entries and then the
  // subscription records, followed by the one long text.
  const int topicsAt = int(kMqttPoolStart), qosAt = topicsAt + records * 12, subsAt = qosAt + records * 4;
  const int textAt = subsAt + records * int(kMqttSubscribeRecordSize);
  // The extra byte stays 0 and ends the long text, since the memset below fills only textSize
  // bytes.
  QByteArray area(textAt + textSize + 1, '\0');
  auto* a = reinterpret_cast<uint8_t*>(area.data());
  // These are the two four-byte tags the decoder checks; the MQTC case above shows that a wrong
  // one is reported.
  std::memcpy(a + 0x0E, "MQTC", 4);
  std::memcpy(a + 0x27, "MQTW", 4);
  // Every plain-pointer header text points at the shared empty text, so the header itself raises
  // no pointer problem.
  for (int off : {0x08, 0x81, 0x8D, 0x95, 0xA1, 0xA5, 0xD4})
    putLE(a + off, kMqttAreaDeviceAddress + kMqttEmptyTextOffset, 4);
  // The record count is at 0x61, and the three array pointers at 0x65, 0x69 and 0x6D, all as
  // device addresses.
  putLE(a + 0x61, records, 4);
  putLE(a + 0x65, kMqttAreaDeviceAddress + topicsAt, 4);
  putLE(a + 0x69, kMqttAreaDeviceAddress + qosAt, 4);
  putLE(a + 0x6D, kMqttAreaDeviceAddress + subsAt, 4);
  // Both pointers of each record lead into the same run: the one at +12 to its start, the one at
  // +16 to offset i. The texts therefore overlap and are suffixes of one another.
  for (int i = 0; i < records; ++i) {
    putLE(a + subsAt + i * kMqttSubscribeRecordSize + 12, kMqttAreaDeviceAddress + textAt, 4);
    putLE(a + subsAt + i * kMqttSubscribeRecordSize + 16, kMqttAreaDeviceAddress + textAt + i, 4);
  }
  std::memset(a + textAt, 'T', textSize);
  const auto [b1, sample2] = sampleImages();
  // Frame tables are kept from the sample and only the MQTT area is replaced, so any problems come
  // from the area.
  const QByteArray b2 = sample2.left(kFrameTablesSize) + area;

  const BankReport r = inspectBanks(b1, &b2);
  EXPECT_EQ(r.subscriptions.size(), records);
  EXPECT_TRUE(r.problems.join(u'\n').contains(QLatin1String("they overlap"))) << r.problems.join(u'\n').toStdString();
  // The bound allows the area twice over plus 1000 characters per record, far below what decoding
  // each text per record would produce.
  EXPECT_LT(r.toText().size(), 2 * area.size() + records * 1000);
  EXPECT_LT(QJsonDocument(r.toJson()).toJson().size(), 2 * area.size() + records * 1000);
  // The first template is shown whole.
  EXPECT_EQ(r.subscriptions[0][5].name, QStringLiteral("Input_Template"));
  // The first record's template starts at textAt and so spans the whole 100000 bytes; decoding
  // once does not cut what is shown.
  EXPECT_EQ(r.subscriptions[0][5].value.toString().size(), textSize);
}
