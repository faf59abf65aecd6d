/*
 * Tests the parameter file layer: parsing and reading into a ParamSet, serializing and writing it
 * back, and the ParamSet accessors. The read cases check that each parameter form (flag, integer
 * flag, list index, list text, octet, number, text) converts its own element, that a missing file
 * or element gives the defaults, and that a failed read leaves the set untouched with an error
 * naming the file and line. The write cases check the element order and trailing comment, that
 * unknown or duplicate elements do not reach the output, byte-identical rewrites, and that a
 * failed write keeps the old file. The encoding cases check that a declared encoding is decoded
 * once and saved as UTF-8.
 */
#include "params/param_set.h"

#include <QFile>
#include <gtest/gtest.h>

#include "support/test_support.h"

using namespace kv;

namespace {

// Wraps the given children in a Par_Gen root, so each case only spells out the elements under
// test.
QByteArray parGen(const QByteArray& children) { return "<Par_Gen>" + children + "</Par_Gen>"; }

// Parses from memory under the name ParGen.xml. A failure is a non-fatal expectation that prints
// the error, and the set is still returned so the caller's own checks run.
ParamSet parse(const QByteArray& data) {
  ParamSet p;
  QString error;
  EXPECT_TRUE(parseParGen(data, QStringLiteral("ParGen.xml"), p, &error)) << error.toStdString();
  return p;
}

}  // namespace

// The set starts with one changed value to show that a read with no file resets every key to its
// default instead of only filling the gaps. A missing file is not an error, so readParGen returns
// true.
TEST(ParGenRead, NoFileGivesEveryDefault) {
  test::TempDir dir;
  ParamSet p;
  p.setText(pk::Ethernet_IP1, QStringLiteral("1"));
  QString error;
  ASSERT_TRUE(readParGen(dir.file("ParGen.xml"), p, &error));
  const auto addr = [&](int first) {
    return QStringList{p.text(first), p.text(first + 1), p.text(first + 2), p.text(first + 3)}.join('.');
  };
  EXPECT_EQ(addr(pk::Ethernet_IP1), "192.168.0.10");
  EXPECT_EQ(addr(pk::Ethernet_SM1), "255.255.255.0");
  EXPECT_EQ(addr(pk::Ethernet_GAT1), "192.168.0.1");
  EXPECT_EQ(addr(pk::Eth_Conn_Primary_DNS1), "8.8.8.8");
  EXPECT_EQ(addr(pk::Eth_Conn_Secondary_DNS1), "8.8.8.8");
  EXPECT_EQ(addr(pk::WiFi_IP1), "192.168.0.100");
  EXPECT_EQ(addr(pk::WiFi_DHCP_First_IP1), "192.168.0.200");
  EXPECT_EQ(addr(pk::WiFi_IP2_IP1), "192.168.0.110");
  EXPECT_FALSE(p.flag(pk::Ethernet_EN_GAT));
  EXPECT_FALSE(p.flag(pk::Eth_Conn_Enable_DNS));
  EXPECT_EQ(p.text(pk::MQTT_Server_Port), "1883");
  // List forms are checked through index(), and text forms through text().
  EXPECT_EQ(p.index(pk::J1939_BAUDRATE), 6);
  EXPECT_EQ(p.text(pk::J1939_TIMEOUT), "0");
  EXPECT_EQ(p.text(pk::J1939_Device_ID), "0");
  EXPECT_EQ(p.index(pk::WiFi_Type), 0);
  EXPECT_EQ(p.text(pk::WiFi_Lease_Time), "86400");
  EXPECT_EQ(p.index(pk::WiFi_Max_Client), 0);
  EXPECT_EQ(p.index(pk::WiFi_Channel), 1);
  EXPECT_EQ(p.text(pk::MQTT_ASync_Send_Time), "10");
  // The poll time defaults to an empty text, while the send time defaults to "10".
  EXPECT_EQ(p.text(pk::NTP_Poll_Time), "");
  EXPECT_EQ(p.text(pk::GSM_GPRS_AUTHTYPE), "None");
  EXPECT_EQ(p.text(pk::GSM_GPRS_MAIN_SIM), "SIM 1");
  // A set read with no file must equal a freshly built ParamSet, so the constructor and the
  // missing-file path give the same defaults.
  EXPECT_EQ(p, ParamSet());
}

// Each case: the children of the root, the key looked at, the stored text it must read as.
struct ReadCase {
  const char* name;
  QByteArray children;
  int key;
  QString expected;
};

// Value-parameterized fixture. Each case parses its own document, so no key's conversion can lean
// on another element.
class ParGenReadRules : public testing::TestWithParam<ReadCase> {};

// The contrasts pinned down here: a plain flag is set only by exactly "1", while an integer flag
// reads its text as a number, so "01" and "$1" are set and "2" is clear. A list index outside the
// items is stored as -1, but a text that is no number gives the default. List text matches items
// without regard to case and falls back to the first item.
TEST_P(ParGenReadRules, ConvertsEachKeyOnItsOwn) {
  const ReadCase& c = GetParam();
  const ParamSet p = parse(parGen(c.children));
  // Every form is compared through its stored text, so flags read as "0" or "1" and list indices
  // as their number.
  EXPECT_EQ(p.text(c.key), c.expected) << c.name;
}

// The send time shows the difference between no file and no element: it defaults to "10" without a
// file but reads empty when the file lacks it. Test names are the case positions, because the
// descriptions contain blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParGenReadRules,
    testing::Values(
        ReadCase{"missing element gives the default", "", pk::Ethernet_IP4, "10"},
        ReadCase{"missing send time is empty with a file", "", pk::MQTT_ASync_Send_Time, ""},
        ReadCase{"empty element is an empty text", "<Ethernet_IP1/>", pk::Ethernet_IP1, ""},
        ReadCase{"blanks alone are kept", "<MQTT_Client_ID>  </MQTT_Client_ID>", pk::MQTT_Client_ID, "  "},
        ReadCase{"empty flag is clear", "<Ethernet_EN_GAT></Ethernet_EN_GAT>", pk::Ethernet_EN_GAT, "0"},
        ReadCase{"empty list index takes the default", "<J1939_BAUDRATE/>", pk::J1939_BAUDRATE, "6"},
        ReadCase{"empty list text takes the first item", "<GSM_GPRS_MAIN_SIM/>", pk::GSM_GPRS_MAIN_SIM, "SIM 1"},
        ReadCase{"flag needs exactly 1", "<Eth_Conn_DHCP_Cable>01</Eth_Conn_DHCP_Cable>", pk::Eth_Conn_DHCP_Cable, "0"},
        ReadCase{"flag set", "<Eth_Conn_DHCP_Cable>1</Eth_Conn_DHCP_Cable>", pk::Eth_Conn_DHCP_Cable, "1"},
        ReadCase{"integer flag reads 01 as set", "<WiFi_EN_DHCP>01</WiFi_EN_DHCP>", pk::WiFi_EN_DHCP, "1"},
        ReadCase{"integer flag reads hex 1 as set", "<TLS_Enable>$1</TLS_Enable>", pk::TLS_Enable, "1"},
        ReadCase{"integer flag 2 is clear", "<TLS_Enable>2</TLS_Enable>", pk::TLS_Enable, "0"},
        ReadCase{"list index past the end chooses none", "<Select_Device>5</Select_Device>", pk::Select_Device, "-1"},
        ReadCase{"negative list index chooses none", "<WiFi_Type>-3</WiFi_Type>", pk::WiFi_Type, "-1"},
        ReadCase{"last list position", "<WiFi_Channel>11</WiFi_Channel>", pk::WiFi_Channel, "11"},
        ReadCase{"list index that is no number", "<WiFi_Channel>two</WiFi_Channel>", pk::WiFi_Channel, "1"},
        ReadCase{"list text without regard to case", "<GSM_GPRS_AUTHTYPE>pap or chap</GSM_GPRS_AUTHTYPE>",
                 pk::GSM_GPRS_AUTHTYPE, "PAP or CHAP"},
        ReadCase{"unknown list text takes the first item", "<GSM_GPRS_AUTHTYPE_2>MSCHAP</GSM_GPRS_AUTHTYPE_2>",
                 pk::GSM_GPRS_AUTHTYPE_2, "None"},
        ReadCase{"main SIM in lower case", "<GSM_GPRS_MAIN_SIM>sim 2</GSM_GPRS_MAIN_SIM>", pk::GSM_GPRS_MAIN_SIM,
                 "SIM 2"},
        ReadCase{"key names are case-sensitive", "<ethernet_ip1>1</ethernet_ip1>", pk::Ethernet_IP1, "192"},
        ReadCase{"the first of two elements counts", "<NTP_Poll_Time>5</NTP_Poll_Time><NTP_Poll_Time>6</NTP_Poll_Time>",
                 pk::NTP_Poll_Time, "5"},
        ReadCase{"octets are texts as typed", "<Ethernet_IP2>abc</Ethernet_IP2>", pk::Ethernet_IP2, "abc"},
        ReadCase{"entities are decoded", "<MQTT_Will_Message>a&lt;b&amp;c</MQTT_Will_Message>", pk::MQTT_Will_Message,
                 "a<b&c"},
        ReadCase{"line breaks stay as written", "<TLS_Client_CA_Certificate>A\r\nB\nC</TLS_Client_CA_Certificate>",
                 pk::TLS_Client_CA_Certificate, "A\r\nB\nC"}),
    [](const testing::TestParamInfo<ReadCase>& i) { return std::to_string(i.index); });

TEST(ParGenRead, RootIsTheDocumentElementWhateverItsName) {
  // A declaration or comment before the root must not make the file read as all defaults.
  const ParamSet p = parse(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- saved -->\r\n"
      "<Anything>\r\n  <Ethernet_IP4>77</Ethernet_IP4>\r\n  <MQTT_ASync_Send_Time>"
      "</MQTT_ASync_Send_Time>\r\n</Anything>");
  // The root is found past the declaration and the comment, so the value in it is read.
  EXPECT_EQ(p.text(pk::Ethernet_IP4), "77");
  // The empty but present send-time element reads as empty, not as its default "10".
  EXPECT_EQ(p.text(pk::MQTT_ASync_Send_Time), "");
}

// The third line closes Ethernet_IP2 with an Ethernet_IP3 end tag. The document is therefore not
// well formed, and nothing from its first, valid element may be applied.
TEST(ParGenRead, FileThatIsNotWellFormedLeavesTheValuesAndSaysWhere) {
  test::TempDir dir;
  const QString path = dir.file("ParGen.xml");
  test::writeFile(path, "<Par_Gen>\n<Ethernet_IP1>1</Ethernet_IP1>\n<Ethernet_IP2>2</Ethernet_IP3>\n</Par_Gen>");
  ParamSet p;
  p.setText(pk::Ethernet_IP1, QStringLiteral("kept"));
  const ParamSet before = p;
  QString error;
  EXPECT_FALSE(readParGen(path, p, &error));
  // Comparing against a copy taken before the read shows that nothing was partly applied.
  EXPECT_EQ(p, before);
  EXPECT_TRUE(error.contains("line 3")) << error.toStdString();
  EXPECT_TRUE(error.contains("ParGen.xml")) << error.toStdString();
}

namespace {

// A value for every key that differs from its default and stays valid for its control.
ParamSet everyValueChanged() {
  // The loop picks a value for each key by its form. The overrides after it give some keys
  // realistic texts.
  ParamSet p;
  for (int i = 0; i < kParamCount; ++i) {
    const ParamDef& d = paramDef(i);
    switch (d.form) {
      case ParamForm::Flag:
      case ParamForm::IntegerFlag: p.setFlag(i, true); break;
      case ParamForm::ListIndex:
      // The last item keeps the index inside the list.
      case ParamForm::ListText: p.setIndex(i, int(d.items.size()) - 1); break;
      case ParamForm::Octet: p.setText(i, QString::number(i + 100)); break;
      case ParamForm::Number: p.setText(i, QString::number(1000 + i)); break;
      case ParamForm::Text:
        // The text has XML-special characters, a quote and a non-ASCII letter, cut to the key's
        // maxLength. A negative maxLength is treated as a limit of 99.
        p.setText(i, QStringLiteral("v%1 <&>\" ü").arg(i).left(d.maxLength < 0 ? 99 : d.maxLength));
        break;
    }
  }
  // These give a PIN of digits only, a certificate with CRLF line breaks, and a password with
  // leading and trailing blanks that must not be trimmed.
  p.setText(pk::GSM_GPRS_PIN, QStringLiteral("1234"));
  p.setText(pk::GSM_GPRS_PIN_2, QStringLiteral("98765432"));
  p.setText(pk::TLS_Client_Auth_Certificate, QStringLiteral("-----BEGIN-----\r\nAAAA\r\n-----END-----\r\n"));
  p.setText(pk::MQTT_Password, QStringLiteral(" pass with blanks "));
  return p;
}

}  // namespace

TEST(ParGenWrite, AllValuesRoundTripAndRewriteByteIdentical) {
  test::TempDir dir;
  const QString path = dir.file("ParGen.xml");
  const ParamSet original = everyValueChanged();
  // Precondition: every key differs from its default. A key dropped on writing would then read
  // back as its default and be caught.
  for (int i = 0; i < kParamCount; ++i) ASSERT_NE(original.text(i), ParamSet().text(i)) << paramDef(i).key;
  QString error;
  ASSERT_TRUE(writeParGen(path, original, &error)) << error.toStdString();
  const QByteArray first = test::readFile(path);

  ParamSet back;
  ASSERT_TRUE(readParGen(path, back, &error)) << error.toStdString();
  for (int i = 0; i < kParamCount; ++i) EXPECT_EQ(back.text(i), original.text(i)) << paramDef(i).key;
  ASSERT_TRUE(writeParGen(path, back, &error));
  // The second write must match the first byte for byte, so reading loses nothing that writing
  // puts out.
  EXPECT_EQ(test::readFile(path), first);
}

TEST(ParGenWrite, LayoutIsRootWithTheKeysInTableOrderThenTheComment) {
  ParamSet p;
  // A list index of -1 is written as -1.
  p.setIndex(pk::Select_Device, -1);
  p.setText(pk::WiFi_EN_DHCP, QStringLiteral("01"));  // an integer flag is written as 1
  const QByteArray bytes = serializeParGen(p);
  EXPECT_TRUE(bytes.startsWith("<Par_Gen><Select_Device>-1</Select_Device><Eth_Conn_Device_Name/>"))
      << bytes.left(120).toStdString();
  // The comment follows the closing root tag, with no line breaks anywhere in the output.
  EXPECT_TRUE(bytes.endsWith("</GSM_GPRS_MAIN_SIM></Par_Gen><!--SW_VERSION = 1.104-->"));
  EXPECT_TRUE(bytes.contains("<WiFi_EN_DHCP>1</WiFi_EN_DHCP>"));
  EXPECT_TRUE(bytes.contains("<MQTT_ASync_Send_Time>10</MQTT_ASync_Send_Time>"));

  // An independent pugixml parse checks that the children are exactly the keys in table order,
  // without attributes.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(bytes.constData(), size_t(bytes.size())));
  int i = 0;
  for (pugi::xml_node e : doc.document_element().children()) {
    // Stops before paramDef is indexed past the table if the output has extra elements.
    ASSERT_LT(i, kParamCount);
    EXPECT_STREQ(e.name(), paramDef(i++).key);
    EXPECT_FALSE(e.first_attribute());
  }
  EXPECT_EQ(i, kParamCount);
}

TEST(ParGenWrite, UnknownElementsAreDroppedAndDuplicatesWrittenOnce) {
  // Zzz is no key, and NTP_Poll_Time appears twice. The output is built from the set, so only the
  // first value survives.
  const ParamSet p = parse(parGen("<Zzz>1</Zzz><NTP_Poll_Time>5</NTP_Poll_Time><NTP_Poll_Time>6</NTP_Poll_Time>"));
  const QByteArray bytes = serializeParGen(p);
  EXPECT_FALSE(bytes.contains("Zzz"));
  EXPECT_EQ(bytes.count("<NTP_Poll_Time>"), 1);
  EXPECT_TRUE(bytes.contains("<NTP_Poll_Time>5</NTP_Poll_Time>"));
}

TEST(ParGenWrite, FailureKeepsTheOldFileAndGivesTheReason) {
  test::TempDir dir;
  QString error;
  // The target folder does not exist, so the write fails and must give a reason.
  EXPECT_FALSE(writeParGen(dir.file("missing/ParGen.xml"), ParamSet(), &error));
  EXPECT_FALSE(error.isEmpty());

  const QString path = dir.file("ParGen.xml");
  test::writeFile(path, "old");
  // Removing write permission from the folder makes replacing the file fail. Permission is
  // restored before any check so the temporary folder can still be removed.
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
  const bool refused = !writeParGen(path, ParamSet(), &error);
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (refused) {  // (root may write anyway)
    // A refused write leaves the old content in place.
    EXPECT_EQ(test::readFile(path), "old");
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(ParamSet, ListAccessors) {
  ParamSet p;
  // WiFi_Channel has 12 items, so index 12 is one past the end and reads as -1 through both
  // accessors.
  p.setIndex(pk::WiFi_Channel, 12);
  EXPECT_EQ(p.text(pk::WiFi_Channel), "-1");
  EXPECT_EQ(p.index(pk::WiFi_Channel), -1);
  p.setText(pk::GSM_GPRS_AUTHTYPE, QStringLiteral("chap"));
  // "chap" matches its item without regard to case and gives index 2.
  EXPECT_EQ(p.index(pk::GSM_GPRS_AUTHTYPE), 2);
  p.setIndex(pk::GSM_GPRS_AUTHTYPE, 7);
  // Unlike a list-index key, an out-of-range index on a list-text key reads back as the first
  // item.
  EXPECT_EQ(p.text(pk::GSM_GPRS_AUTHTYPE), "None");
  EXPECT_EQ(paramIndex("J1939_Device_ID"), pk::J1939_Device_ID);
  // paramIndex looks up keys case-sensitively and returns -1 when nothing matches.
  EXPECT_EQ(paramIndex("j1939_device_id"), -1);
}

TEST(ParGenWrite, HugeAndUnusualTextsComeBackUnchanged) {
  ParamSet p;
  // A text of 1<<20 characters checks that size does not truncate or reject the value.
  p.setText(pk::MQTT_Client_ID, QString(1 << 20, u'x'));
  // The ]]> sequence, tabs, both quote kinds and non-Latin letters must all be escaped and come
  // back unchanged.
  p.setText(pk::MQTT_Will_Message, QStringLiteral("\ttab\tand ]]> and \"quotes\" and 'apostrophes' \u00e9\u4e2d"));
  p.setText(pk::NTP_Server_URL, QStringLiteral(" leading and trailing "));
  // A value made only of a line break must not be dropped as insignificant whitespace.
  p.setText(pk::WiFi_SSID, QStringLiteral("\n"));
  ParamSet back;
  QString error;
  ASSERT_TRUE(parseParGen(serializeParGen(p), QStringLiteral("t"), back, &error)) << error.toStdString();
  // The whole set is compared, so no other key may be disturbed by the round trip.
  EXPECT_EQ(back, p);
}

// A declared encoding is decoded once, the same way for every reader: the parameter window reads
// "Café" in each, writes it back as UTF-8, and reads its own file as the same value (the file
// used to compile before the save and be refused after it). An encoding the program does not know
// is refused with the file and the encoding named.
TEST(ParGenRead, DeclaredEncodingsReadTheSameForEveryReaderAndAfterASave) {
  const std::pair<const char*, QByteArray> cases[] = {
      {"windows-1252",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?><Par_Gen><WiFi_SSID>Caf\xE9</WiFi_SSID></Par_Gen>"},
      {"ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?>\n<Par_Gen><WiFi_SSID>Caf\xE9</WiFi_SSID></Par_Gen>"},
      {"UTF-7", "<?xml version=\"1.0\" encoding=\"UTF-7\"?><Par_Gen><WiFi_SSID>Caf+AOk-</WiFi_SSID></Par_Gen>"},
  };
  // Each case passes either by reading "Café" or by a refusal that names the file and the
  // encoding. Both outcomes are accepted, but a wrong value is not.
  for (const auto& [encoding, bytes] : cases) {
    ParamSet p;
    QString error;
    if (!parseParGen(bytes, QStringLiteral("ParGen.xml"), p, &error)) {
      // Refused: only as an encoding this program does not know, saying which and where.
      EXPECT_TRUE(error.contains(QLatin1String("ParGen.xml")) && error.contains(QLatin1String(encoding)) &&
                  error.contains(QLatin1String("does not know")))
          << encoding << ": " << error.toStdString();
      continue;
    }
    EXPECT_EQ(p.text(pk::WiFi_SSID), QStringLiteral("Caf\u00e9")) << encoding;
    const QByteArray saved = serializeParGen(p);
    // The saved text is UTF-8 whatever encoding was read.
    EXPECT_TRUE(saved.contains("<WiFi_SSID>Caf\xC3\xA9</WiFi_SSID>")) << encoding;
    ParamSet back;
    ASSERT_TRUE(parseParGen(saved, QStringLiteral("ParGen.xml"), back, &error))
        << encoding << ": " << error.toStdString();
    EXPECT_EQ(back, p) << encoding;
    // Serializing the reread set must give the same bytes, so a saved file reads as itself.
    EXPECT_EQ(serializeParGen(back), saved) << encoding;
  }
  // An unknown encoding name, and UTF-16 declared over single-byte content, must both be refused
  // with the file named.
  for (const QByteArray& bad : {QByteArray("<?xml version=\"1.0\" encoding=\"x-no-such\"?><Par_Gen/>"),
                                QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><Par_Gen/>")}) {
    ParamSet p;
    QString error;
    EXPECT_FALSE(parseParGen(bad, QStringLiteral("ParGen.xml"), p, &error)) << bad.constData();
    EXPECT_TRUE(error.contains(QLatin1String("ParGen.xml"))) << error.toStdString();
  }
}
