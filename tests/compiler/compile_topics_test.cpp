// MQTT_Set_Topic.xml into the publication and subscription arrays, and the marker scan.
#include <gtest/gtest.h>

#include "compiler/marker_scan.h"
#include "project_fixture.h"

using namespace kv;
using namespace kv::test;

namespace {

// A publication row with only the four attributes whose absence stops the compilation.
const Attrs kPubMinimal = {{"Topic", "t"}, {"Retained", "N"}, {"QoS", "0"}, {"Mnemonic", "m"}};
// A subscription row also needs Retained and Mnemonic, even though the Mnemonic is empty here.
const Attrs kSubMinimal = {{"Topic", "t"}, {"Retained", "N"}, {"QoS", "0"}, {"Mnemonic", ""}};

}  // namespace

// A marker is "@", a letter, a bit start, "." and a bit width, then "@". Over all markers with a
// positive width, position is the smallest start/8 and length is the largest (start+width)/8 minus
// position plus 1.
TEST(MarkerScan, Cases) {
  struct Case {
    const char* tmpl;
    std::optional<std::pair<uint32_t, uint32_t>> found;  // position, length
  };
  // For "@x8.8@": position is 8/8 = 1, the end is 16/8 = 2, so length is 2 - 1 + 1 = 2. For the
  // last case: position is 2147483647/8 = 268435455. The end 2147483648 wraps to -2147483648, and
  // /8 gives -268435456. Length is -268435456 - 268435455 + 1, which in 32 bits is 0xE0000002.
  const Case cases[] = {
      {"", std::nullopt},
      {"$VALUE$", std::nullopt},
      {"@x0.16", std::nullopt},  // a single "@"
      {"@x0.16@", {{0, 3}}},     // the end counts start + width
      {"@x8.8@", {{1, 2}}},
      {"{\"a\":@x0.0@,\"b\":@x8.16@}", {{1, 3}}},      // width 0 is not kept
      {"@x16@", {{0, 3}}},                             // no "." : start 0, the whole body is the width
      {"@x 8 . 8 @", {{1, 2}}},                        // blanks around the numbers
      {"@x$10.8@", {{2, 2}}},                          // numbers in any form of the integer reader
      {"@x0.8@@x8.8@", {{0, 3}}},                      // markers back to back
      {"@x16.8@ and @x0.8@", {{0, 4}}},                // smallest start, largest end
      {"@a0.8@b@c16", {{0, 2}}},                       // a marker not closed by "@" counts nothing
      {"@x0.-5@ @xa.b@", std::nullopt},                // no positive width
      {"@x-8.16@", {{0xFFFFFFFF, 3}}},                 // division toward zero: -8 div 8 = -1, 8 div 8 = 1
      {"@x2147483647.1@", {{268435455, 0xE0000002}}},  // the end wraps in 32 bits
  };
  for (const Case& c : cases) {
    const auto r = scanMarkers(QByteArray(c.tmpl));
    // Whether a result is found must match before the values are compared, and ASSERT stops this
    // test on a mismatch.
    ASSERT_EQ(r.has_value(), c.found.has_value()) << c.tmpl;
    if (r) {
      EXPECT_EQ(r->position, c.found->first) << c.tmpl;
      EXPECT_EQ(r->length, c.found->second) << c.tmpl;
    }
  }
  // Every marker counts, however many there are.
  QByteArray many;
  // Starts run from 0 to 2392 in steps of 8 with width 8. The largest end is 2400/8 = 300, so
  // length is 300 - 0 + 1 = 301.
  for (int i = 0; i < 300; ++i) many += "@x" + QByteArray::number(8 * i) + ".8@ ";
  EXPECT_EQ(scanMarkers(many)->length, 301u);
}

// One publication of each kind: a full row, a row with unreadable and missing values, and a row
// whose numbers overflow.
TEST(CompileTopics, PublicationsInFullForm) {
  ProjectFolder p;
  p.parGen({});
  p.topics({{{"Topic", "a/\r\nb"},
             {"Retained", "y"},
             {"QoS", "2"},
             {"DataType", " float "},
             {"Dimension", "8"},
             {"Position", "$10"},
             {"IPAddress", "1.2.3.4"},
             {"Template", "{\r\n$VALUE$\n}"},
             {"OnChange", "Y"},
             {"OnCMD", "n"},
             {"OnTimer", "y"},
             {"Time", " 500 "},
             {"Mnemonic", "first"}},
            {{"Topic", "c"},
             {"Retained", "N"},
             {"QoS", "1"},
             {"DataType", "bogus"},
             {"Position", "x"},
             {"OnTimer", "N"},
             {"Time", "500"},
             {"Mnemonic", ""}},
            {{"Topic", "d"},
             {"Retained", "Y"},
             {"QoS", "0"},
             {"DataType", "SInt"},
             {"Dimension", "70000"},
             {"Template", ""},
             {"OnCMD", "Y"},
             {"OnTimer", "Y"},
             {"Time", "x"},
             {"Mnemonic", "third"}}},
           {});
  const ConfigurationCompiler c = compiled(p);
  ASSERT_EQ(c.mqtt.Publish_Data.size(), 3u);
  const auto& p0 = c.mqtt.Publish_Data[0];
  // CR and LF are removed from topics.
  EXPECT_EQ(p0.Publish_Topic.CString, "a/b");
  EXPECT_EQ(p0.Retained, 1);
  EXPECT_EQ(p0.QoS, 2u);
  // The options add OnChange 1 and OnTimer 4 to give 5. Row 2's OnCMD 2 plus OnTimer 4 give 6.
  EXPECT_EQ(p0.Options, 5u);
  // The blanks around the timer value are trimmed.
  EXPECT_EQ(p0.Timer, 500u);
  EXPECT_EQ(p0.Type_Data, 2);
  EXPECT_EQ(p0.Length, 8);
  // "$10" is read as 16, in the same way as the marker numbers.
  EXPECT_EQ(p0.Position, 16u);
  // Line breaks are removed from publication templates unless the topics file asks to keep them.
  EXPECT_EQ(p0.Output_Template.Text, "{$VALUE$}");
  EXPECT_EQ(p0.Input_Template.Text, "");
  // IPAddress is not compiled.
  EXPECT_EQ(p0.Source_IP_Address, 0u);
  EXPECT_EQ(p0.Description.Text, "first");
  const auto& p1 = c.mqtt.Publish_Data[1];
  EXPECT_EQ(p1.Retained, 0);
  EXPECT_EQ(p1.Options, 0u);
  EXPECT_EQ(p1.Timer, 0u);  // not on timer: Time is not read
  EXPECT_EQ(p1.Type_Data, 0);
  // With no Dimension, the length is 4.
  EXPECT_EQ(p1.Length, 4);
  EXPECT_EQ(p1.Position, 0u);
  // With no Template, the template is $VALUE$; an empty Template stays empty, as row 3 shows.
  EXPECT_EQ(p1.Output_Template.Text, "$VALUE$");
  EXPECT_EQ(p1.Description.Text, "");
  const auto& p2 = c.mqtt.Publish_Data[2];
  EXPECT_EQ(p2.Type_Data, 4);
  // Only the low 16 bits of 70000 are kept.
  EXPECT_EQ(p2.Length, 70000 & 0xFFFF);
  EXPECT_EQ(p2.Options, 6u);
  EXPECT_EQ(p2.Timer, 0u);
  EXPECT_EQ(p2.Output_Template.Text, "");
  // No subscription rows: none in the area.
  EXPECT_EQ(c.mqtt.Subscribe_Data.size(), 0u);
  const QByteArray a = area(c.bank2());
  // The subscription count is 0.
  EXPECT_EQ(le(a, 0x61), 0u);
  // With no topic filters, the pointer is the area's own base address.
  EXPECT_EQ(le(a, 0x65), 0x88000u);
  // The publication count is 3.
  EXPECT_EQ(le(a, 0x71), 3u);
}

TEST(CompileTopics, LineBreaksInPublicationTemplates) {
  // The third argument of topics() is the line-break option. Only exactly "Y" keeps CR and LF in
  // publication templates; "y", " Y", "N" and "" remove them.
  const std::pair<const char*, const char*> cases[] = {
      {"Y", "a\r\nb\rc\nd"}, {"y", "abcd"}, {"N", "abcd"}, {"", "abcd"}, {" Y", "abcd"}};
  for (const auto& [option, expected] : cases) {
    ProjectFolder p;
    p.parGen({});
    Attrs pub = kPubMinimal;
    pub.push_back({"Template", "a\r\nb\rc\nd"});
    Attrs sub = kSubMinimal;
    sub.push_back({"Template", "s\r\n"});
    p.topics({pub}, {sub}, QString::fromLatin1(option));
    const ConfigurationCompiler c = compiled(p);
    EXPECT_EQ(c.mqtt.Publish_Data[0].Output_Template.Text, expected) << option;
    EXPECT_EQ(c.mqtt.Subscribe_Data[0].Input_Template.Text, "s\r\n") << option;  // always kept
  }
}

// Subscriptions in the full form: markers in a template override the row's Position and Dimension.
TEST(CompileTopics, SubscriptionsInFullFormWithMarkers) {
  ProjectFolder p;
  p.parGen({});
  p.topics({}, {{{"Topic", "x\ny"},
                 {"QoS", "1"},
                 {"DataType", "int"},
                 {"Dimension", "2"},
                 {"Position", "7"},
                 {"Template", "{\"v\":$VALUE$}"},
                 {"Mnemonic", "m"}},
                {{"Topic", ""},
                 {"QoS", "$2"},
                 {"DataType", " Base64"},
                 {"Dimension", "2"},
                 {"Position", "7"},
                 {"Template", "@b0.0@ @b16.16@"}},
                {{"Topic", "z"}, {"QoS", "0"}}});
  const ConfigurationCompiler c = compiled(p);
  ASSERT_EQ(c.mqtt.Subscribe_Data.size(), 3u);
  // Line breaks are removed from topic filters.
  EXPECT_EQ(c.mqtt.Topic_Filters[0].CString, "xy");
  // "$2" is read as QoS 2.
  EXPECT_EQ(c.mqtt.Topic_Filter_QoS, (std::vector<uint32_t>{1, 2, 0}));
  const auto& s0 = c.mqtt.Subscribe_Data[0];
  EXPECT_EQ(s0.Type_SubData, 1u);
  EXPECT_EQ(s0.Length, 2u);
  EXPECT_EQ(s0.Position, 7u);  // no markers: the row's own values
  const auto& s1 = c.mqtt.Subscribe_Data[1];
  // " Base64" is matched after trimming and gives 3.
  EXPECT_EQ(s1.Type_SubData, 3u);
  // "@b0.0@" has width 0 and is skipped. "@b16.16@" gives position 16/8 = 2 and length 32/8 - 2 +
  // 1 = 3.
  EXPECT_EQ(s1.Position, 2u);  // the markers replace them
  EXPECT_EQ(s1.Length, 3u);
  const auto& s2 = c.mqtt.Subscribe_Data[2];
  // With no Dimension, the length is 4.
  EXPECT_EQ(s2.Length, 4u);
  EXPECT_EQ(s2.Input_Template.Text, "$VALUE$");
  EXPECT_EQ(s2.Output_Template.Text, "");
  // The empty topic is a twelve-zero record and takes no pool space; the templates do.
  const QByteArray a = area(c.bank2());
  // Area offset of the topic filter records; each record is 12 bytes, and its first word holds the
  // text address.
  const uint32_t topics = le(a, 0x65) - 0x88000;
  EXPECT_EQ(a.mid(int(topics) + 12, 12), QByteArray(12, 0));
  EXPECT_EQ(textAt(a, le(a, int(topics))), "xy");
  EXPECT_EQ(textAt(a, le(a, int(topics) + 24)), "z");
  // "xy" with its 0 byte takes 3 bytes, so the third record's text starts 3 bytes after the first
  // record's.
  EXPECT_EQ(le(a, int(topics) + 24) - le(a, int(topics)), 3u);  // "xy" and its 0, then "z"
}

// With no ParGen.xml the topics are read in their short form: Mode is 0, and DataType, Dimension
// and Position are not used.
TEST(CompileTopics, ShortFormWithoutParGen) {
  ProjectFolder p;
  Attrs pub = kPubMinimal;
  pub.insert(pub.end(), {{"DataType", "Float"}, {"Dimension", "8"}, {"Position", "9"}});
  Attrs sub1 = {{"Topic", "s1"},    {"QoS", "1"},      {"DataType", "Int"},
                {"Dimension", "2"}, {"Position", "5"}, {"Template", "@x8.8@"}};
  // The second subscription is read but not compiled, so only the first one reaches the arrays.
  p.topics({pub, pub}, {sub1, {{"Topic", "s2"}, {"QoS", "0"}} /* read, but not compiled */});
  const ConfigurationCompiler c = compiled(p);
  EXPECT_EQ(c.mqtt.Mode, 0u);
  ASSERT_EQ(c.mqtt.Publish_Data.size(), 2u);
  for (const auto& pd : c.mqtt.Publish_Data) {
    EXPECT_EQ(pd.Type_Data, 0);
    EXPECT_EQ(pd.Length, 0);
    EXPECT_EQ(pd.Position, 0u);
  }
  ASSERT_EQ(c.mqtt.Subscribe_Data.size(), 1u);
  EXPECT_EQ(c.mqtt.Topic_Filters[0].CString, "s1");
  EXPECT_EQ(c.mqtt.Subscribe_Data[0].Type_SubData, 0u);
  EXPECT_EQ(c.mqtt.Subscribe_Data[0].Length, 0u);  // no marker scan in the short form
  EXPECT_EQ(c.mqtt.Subscribe_Data[0].Position, 0u);
  EXPECT_EQ(c.mqtt.Subscribe_Data[0].Input_Template.Text, "@x8.8@");
}

// With no topic file, the area still holds one zeroed subscription and one zeroed publication.
// Their text pointers all go to the shared 0 byte at 0xDC, that is 0x880DC.
TEST(CompileTopics, NoTopicFileGivesOneEmptyPublicationAndSubscription) {
  ProjectFolder p;
  const ConfigurationCompiler c = compiled(p);
  const QByteArray a = area(c.bank2());
  EXPECT_EQ(le(a, 0x61), 1u);
  EXPECT_EQ(le(a, 0x71), 1u);
  // Header, 0 byte, one topic record, one QoS, one subscription record, one publication record.
  EXPECT_EQ(a.size(), 221 + 12 + 4 + 27 + 49);
  EXPECT_EQ(le(a, 0x65), 0x880DDu);
  // The 12-byte topic record and its 4-byte QoS are all 0.
  EXPECT_EQ(a.mid(0xDD, 16), QByteArray(16, 0));
  // Subscription records have 27 bytes, so the publication starts right after the single
  // subscription.
  const int sub = 0xDD + 16, pub = sub + 27;
  EXPECT_EQ(le(a, sub + 12), 0x880DCu);
  EXPECT_EQ(le(a, sub + 16), 0x880DCu);
  EXPECT_EQ(le(a, pub), 0x880DCu);
  EXPECT_EQ(a.mid(pub + 4, 12), QByteArray(12, 0));
  EXPECT_EQ(le(a, pub + 21), 0x880DCu);
  EXPECT_EQ(le(a, pub + 25), 0x880DCu);
}

TEST(CompileTopics, ErrorsStopTheCompilation) {
  struct Case {
    const char* what;
    QByteArray xml;
    const char* inError;
  };
  // Builds a topics file with the given publication and subscription rows as its only content.
  auto doc = [](const QString& pub, const QString& sub) {
    return QStringLiteral(
               "<MQTT_Set_Topic><MQTT_Publish>%1</MQTT_Publish><MQTT_Subscribe>%2</MQTT_Subscribe></MQTT_Set_Topic>")
        .arg(pub, sub)
        .toUtf8();
  };
  const QString okPub = rowXml(kPubMinimal), okSub = rowXml(kSubMinimal);
  // Rows are numbered from 1 in each list: the second subscription row gives "row 2". A missing
  // attribute is named in the error, and so are an empty QoS and a QoS that is not a whole number.
  const Case cases[] = {
      {"publication without Topic", doc(rowXml({{"Retained", "N"}, {"QoS", "0"}, {"Mnemonic", "m"}}), okSub), "Topic"},
      {"publication without Retained", doc(rowXml({{"Topic", "t"}, {"QoS", "0"}, {"Mnemonic", "m"}}), okSub),
       "Retained"},
      {"publication without QoS", doc(rowXml({{"Topic", "t"}, {"Retained", "N"}, {"Mnemonic", "m"}}), okSub), "QoS"},
      {"publication without Mnemonic", doc(rowXml({{"Topic", "t"}, {"Retained", "N"}, {"QoS", "0"}}), okSub),
       "Mnemonic"},
      {"publication with an empty QoS",
       doc(rowXml({{"Topic", "t"}, {"Retained", "N"}, {"QoS", ""}, {"Mnemonic", "m"}}), okSub), "QoS"},
      {"subscription without Topic", doc(okPub, okSub + rowXml({{"Retained", "N"}, {"QoS", "0"}, {"Mnemonic", ""}})),
       "row 2 of MQTT_Subscribe has no Topic"},
      {"subscription without Retained", doc(okPub, rowXml({{"Topic", "t"}, {"QoS", "0"}, {"Mnemonic", ""}})),
       "row 1 of MQTT_Subscribe has no Retained"},
      {"subscription with QoS 1.5",
       doc(okPub, rowXml({{"Topic", "t"}, {"Retained", "N"}, {"QoS", "1.5"}, {"Mnemonic", ""}})),
       "[MQTT Subscribe] QoS must be a whole number"},
      {"no MQTT_Publish", "<MQTT_Set_Topic><MQTT_Subscribe/></MQTT_Set_Topic>", "MQTT_Publish"},
      {"no MQTT_Subscribe", "<MQTT_Set_Topic><MQTT_Publish/></MQTT_Set_Topic>", "MQTT_Subscribe"},
      {"not well-formed", "<MQTT_Set_Topic><MQTT_Publish></MQTT_Set_Topic>", "not a valid XML file"},
      {"empty file", "", "not a valid XML file"},
  };
  for (const Case& c : cases) {
    ProjectFolder p;
    p.parGen({});
    // ParGen.xml is present, so the rows are read in their full form.
    writeFile(p.file("MQTT_Set_Topic.xml"), c.xml);
    ConfigurationCompiler comp = p.compiler();
    QString error;
    EXPECT_FALSE(comp.Compile_Project(&error)) << c.what;
    EXPECT_TRUE(error.contains(QLatin1String(c.inError))) << c.what << ": " << error.toStdString();
  }
}
