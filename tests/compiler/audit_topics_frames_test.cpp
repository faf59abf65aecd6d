// Byte-exactness checks of the topic step and the MQTT area that the other compiler tests leave
// open: every header text in its place of the pool, and templates that are not plain ASCII.
#include <QFileInfo>
#include <gtest/gtest.h>

#include "compiler/compile_driver.h"
#include "compiler/marker_scan.h"
#include "project_fixture.h"

using namespace kv;
using namespace kv::test;

TEST(MqttArea, EveryHeaderTextTakesThePoolInItsOrder) {
  // All fifteen header texts but the always-empty one filled, each a different length, so that a
  // swap of any two shows in the pointers. The certificates come from files (each line ends in
  // CR LF in the area); the pass phrase is a plain value.
  ProjectFolder p;
  p.certificate("srv.pem", "S\n");
  p.certificate("cli.pem", "CC\n");
  p.certificate("cli.key", "KKK\n");
  p.certificate("ca.pem", "AAAA\n");
  p.parGen({{"MQTT_Server_URL", "h"},
            {"MQTT_Client_ID", "id"},
            {"MQTT_Will_Topic_Name", "wtp"},
            {"MQTT_Will_Message", "wmsg"},
            {"MQTT_Username", "user5"},
            {"MQTT_Password", "pass66"},
            {"TLS_Server_Auth_Certificate", "srv.pem"},
            {"TLS_Client_Auth_Certificate", "cli.pem"},
            {"TLS_Client_Auth_Key", "cli.key"},
            {"TLS_Client_Auth_Key_Password", "\xC3\xA9"},  // one character, two bytes
            {"NTP_Server_URL", "ntp"},
            {"MQTT_Connection_Topic_Name", "ctopic"},
            {"MQTT_Connection_Message", "cm"},
            {"TLS_Client_CA_Certificate", "ca.pem"}});
  const QByteArray a = area(compileImages(p).second);

  struct Field {
    int offset;
    bool record;    // string record (pointer, length, pointer) or plain pointer
    int lenOffset;  // the length field of a certificate or key, or 0
    QByteArray text;
  };
  const Field fields[] = {
      {0x08, false, 0, "h"},        {0x17, true, 0, "id"},           {0x2F, true, 0, "wtp"},
      {0x3B, true, 0, "wmsg"},      {0x49, true, 0, "user5"},        {0x55, true, 0, "pass66"},
      {0x81, false, 0x85, "S\r\n"}, {0x8D, false, 0x91, "CC\r\n"},   {0x95, false, 0x99, "KKK\r\n"},
      {0xA1, false, 0, "\xC3\xA9"}, {0xA5, false, 0, "ntp"},         {0xAE, true, 0, "ctopic"},
      {0xBA, true, 0, "cm"},        {0xD4, false, 0xD8, "AAAA\r\n"},
  };
  uint32_t expected = 0xDD;
  for (const Field& f : fields) {
    const uint32_t pointer = 0x88000 + expected;
    EXPECT_EQ(le(a, f.offset), pointer) << std::hex << f.offset;
    if (f.record) {
      EXPECT_EQ(le(a, f.offset + 4), uint32_t(f.text.size())) << std::hex << f.offset;
      EXPECT_EQ(le(a, f.offset + 8), pointer) << std::hex << f.offset;
    }
    if (f.lenOffset) {
      EXPECT_EQ(le(a, f.lenOffset), uint32_t(f.text.size())) << std::hex << f.offset;
    }
    EXPECT_EQ(a.mid(int(expected), int(f.text.size()) + 1), f.text + '\0') << std::hex << f.offset;
    expected += uint32_t(f.text.size()) + 1;
  }
  EXPECT_EQ(a.mid(0xC8, 12), QByteArray(12, 0));  // topic_answer_dali: always empty
  EXPECT_EQ(a.at(0xDC), '\0');
  // The arrays follow the last header text directly.
  EXPECT_EQ(le(a, 0x65), 0x88000 + expected);
}

TEST(MarkerScan, TemplatesBeyondAscii) {
  // Templates with characters outside ASCII take the scan's other path; the markers must count
  // exactly as in an ASCII template.
  struct Case {
    const char* tmpl;  // UTF-8
    std::optional<std::pair<uint32_t, uint32_t>> found;
  };
  const Case cases[] = {
      {"\xC3\xA9@x0.16@", {{0, 3}}},  // text before the first marker
      {"@\xC3\xA9"
       "8.8@",
       {{1, 2}}},                                 // the skipped character
      {"@x16.8@ \xE2\x82\xAC @y0.8@", {{0, 4}}},  // between markers
      {"@x8.16@\xF0\x9F\x98\x80", {{1, 3}}},      // after the last, outside the BMP
      {"@x8.\xC2\xA0"
       "8@",
       std::nullopt},                               // a no-break space is no blank
      {"@x8.0@ \xC3\xA9 @y\t24 . 8\t@", {{3, 2}}},  // width 0 dropped, blanks around
      {"\xC3\xA9@a0.8@b@c16", {{0, 2}}},            // an unclosed marker counts nothing
      {"\xC3\xA9@x8.8", std::nullopt},              // a single "@"
      {"@x-8.16@\xC3\xA9", {{0xFFFFFFFF, 3}}},      // division toward zero
  };
  for (const Case& c : cases) {
    const auto r = scanMarkers(QByteArray(c.tmpl));
    ASSERT_EQ(r.has_value(), c.found.has_value()) << c.tmpl;
    if (r) {
      EXPECT_EQ(r->position, c.found->first) << c.tmpl;
      EXPECT_EQ(r->length, c.found->second) << c.tmpl;
    }
  }
}

TEST(CompileTablesDocument, TableFileThatIsNotWellFormedStopsTheCompilation) {
  // The parser takes each of these without a word; the compilation must stop all the same.
  struct File {
    const char* name;
    const char* head;  // the document up to the row
    const char* tail;  // after the row
  };
  const File files[] = {
      {"MQTT_Set_Topic.xml", "<MQTT_Set_Topic><MQTT_Publish>", "</MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>"},
      {"J1939_Rec_Frames.xml", "<Receive_J1939>", "</Receive_J1939>"},
      {"J1939_Send_Frames.xml", "<Transmit_J1939>", "</Transmit_J1939>"},
  };
  const std::pair<const char*, QByteArray> rows[] = {
      {"a repeated attribute", "<row Topic=\"t\" Retained=\"N\" QoS=\"0\" Mnemonic=\"m\" PGN=\"1\" PGN=\"2\"/>"},
      {"an undeclared entity", "<row Topic=\"a&nbsp;b\" Retained=\"N\" QoS=\"0\" Mnemonic=\"m\" PGN=\"1\"/>"},
      {"a control character", "<row Topic=\"a\x01\" Retained=\"N\" QoS=\"0\" Mnemonic=\"m\" PGN=\"1\"/>"},
      {"bytes that are not UTF-8", "<row Topic=\"\xE9\" Retained=\"N\" QoS=\"0\" Mnemonic=\"m\" PGN=\"1\"/>"},
      {"a row that is not closed", "<row Topic=\"t\" Retained=\"N\" QoS=\"0\" Mnemonic=\"m\" PGN=\"1\">"},
  };
  const std::pair<const char*, const char*> afterRoot[] = {{"a second root element", "<x/>"},
                                                           {"text after the root", "junk"}};
  const char* good = "<row Topic=\"t\" Retained=\"N\" QoS=\"0\" Mnemonic=\"m\" PGN=\"1\"/>";
  for (const File& f : files) {
    std::vector<std::pair<std::string, QByteArray>> docs;
    for (const auto& [what, row] : rows) docs.push_back({what, f.head + row + f.tail});
    for (const auto& [what, extra] : afterRoot) docs.push_back({what, QByteArray(f.head) + good + f.tail + extra});
    for (const auto& [what, xml] : docs) {
      ProjectFolder p;
      p.parGen({});
      writeFile(p.file(QLatin1String(f.name)), xml);
      QString error;
      EXPECT_FALSE(compileAndWriteBankFiles(p.path(), textTable(), &error)) << f.name << ", " << what;
      EXPECT_TRUE(error.contains(QLatin1String(f.name) + QStringLiteral(" is not a valid XML file: ")))
          << f.name << ", " << what << ": " << error.toStdString();
      EXPECT_FALSE(QFileInfo::exists(p.file("bin/bank1.bin"))) << f.name << ", " << what;
      EXPECT_FALSE(QFileInfo::exists(p.file("bin/bank2.bin"))) << f.name << ", " << what;
    }
  }
}

TEST(CompileTablesDocument, WellFormedFormsOfTheTableFilesStillRead) {
  // Each form holds one publication with topic "é" and one receive row with PGN 61444.
  const std::pair<const char*, QByteArray> forms[] = {
      {"declaration, line breaks and comments", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- by hand -->\r\n"},
      {"byte-order mark", "\xEF\xBB\xBF"},
      {"a document type", "<!DOCTYPE x>"},
  };
  for (const auto& [what, head] : forms) {
    ProjectFolder p;
    p.parGen({});
    writeFile(p.file("MQTT_Set_Topic.xml"),
              head +
                  "<MQTT_Set_Topic>\r\n <MQTT_Publish>\r\n  <row Topic=\"&#233;\" Retained=\"N\" QoS=\"0\" "
                  "Mnemonic=\"m\"/>\r\n </MQTT_Publish>\r\n <MQTT_Subscribe/>\r\n</MQTT_Set_Topic>\r\n"
                  "<!--SW_VERSION = 1.104-->\r\n");
    writeFile(p.file("J1939_Rec_Frames.xml"),
              head + "<Receive_J1939>\r\n <row PGN=\"61444\"/>\r\n</Receive_J1939>\r\n");
    ConfigurationCompiler c = p.compiler();
    QString error;
    ASSERT_TRUE(c.Compile_Project(&error)) << what << ": " << error.toStdString();
    ASSERT_EQ(c.mqtt.Publish_Data.size(), 1u) << what;
    EXPECT_EQ(c.mqtt.Publish_Data[0].Publish_Topic.CString, "\xC3\xA9") << what;
    EXPECT_EQ(c.frames.rx[0].ID, 0x00F00400u) << what;
  }
}
