// ParGen.xml into the parameter block and the connection part of the MQTT area.
#include <QFile>
#include <gtest/gtest.h>

#include "project_fixture.h"

using namespace kv;
using namespace kv::test;

namespace {

// Results of one compilation: the whole first bank, the MQTT area that area() takes out of the
// second bank, and the delete timeout the compiler keeps beside the images.
struct Compiled {
  QByteArray bank1, area;
  uint32_t deleteTimeoutMs;
};

// Writes ParGen.xml with the given keys and compiles. A test that must place certificates first
// passes its own folder; otherwise a fresh folder is used, so no keys carry over between calls.
Compiled compileParGen(const Attrs& keys, ProjectFolder* folder = nullptr) {
  ProjectFolder local;
  ProjectFolder& p = folder ? *folder : local;
  p.parGen(keys);
  ConfigurationCompiler c = p.compiler();
  QString error;
  // A failed compilation is recorded but does not stop the test, so a loop over cases still
  // reaches its other cases and the results below are still returned.
  EXPECT_TRUE(c.Compile_Project(&error)) << error.toStdString();
  return {c.bank1(), area(c.bank2()), c.deleteTimeoutMs};
}

// One expectation on the first bank: expected.size() bytes starting at offset, with what as the
// label shown on failure.
struct FieldCase {
  const char* what;
  Attrs keys;
  int offset;
  QByteArray expected;
};

}  // namespace

// Each case compiles its own project and compares one slice of the block. Any case can change the
// block's bytes, so each one also checks the stored checksum.
TEST(CompileParameters, FieldsOfTheBlock) {
  // 40 characters, so the 31-character cut of the device name is reached; the SSID starts with a
  // different letter so its first byte is easy to pick out.
  const QString name40 = QString(40, u'n');
  // The SSID field has 32 bytes and no room for a 0, so the expected bytes run straight into the
  // first byte of the password, "p".
  const QString ssid = QStringLiteral("S") + QString(39, u's');
  // Integers are stored little-endian: device id 0x1FE gives FE 01 00 00. Address parts keep only
  // their low byte, so 257 gives 01 and -1 gives FF. The gateway and the DNS addresses are written
  // only when their enable key is exactly "1". The DHCP flags take 1 for cable and 2 for Wi-Fi,
  // and "Y" does not count. Text keeps the low byte of each UTF-16 unit: é gives E9, € (U+20AC)
  // gives AC, and the emoji's two surrogate units give 3D and 00. After those come '!' and the
  // terminating 0.
  const FieldCase cases[] = {
      {"bit rate 6", {{"J1939_BAUDRATE", "6"}}, pb::Baud_Rate, hex("90D00300 90D00300")},
      {"bit rate not a number", {{"J1939_BAUDRATE", "abc"}}, pb::Baud_Rate, hex("90D00300 90D00300")},
      {"bit rate missing", {}, pb::Baud_Rate, hex("90D00300 90D00300")},
      {"bit rate 10", {{"J1939_BAUDRATE", "10"}}, pb::Baud_Rate, hex("90D00300")},
      {"bit rate -1", {{"J1939_BAUDRATE", "-1"}}, pb::Baud_Rate, hex("90D00300")},
      {"bit rate 0", {{"J1939_BAUDRATE", "0"}}, pb::Baud_Rate, hex("10270000 10270000")},
      {"bit rate 3", {{"J1939_BAUDRATE", "3"}}, pb::Baud_Rate, hex("24F40000 24F40000")},
      {"bit rate $9", {{"J1939_BAUDRATE", "$9"}}, pb::Baud_Rate, hex("40420F00 40420F00")},
      {"device id", {{"J1939_Device_ID", "0x1FE"}}, pb::J1939_Address, hex("FE010000")},
      {"peer to peer", {{"J1939_PEER_TO_PEER", "1"}}, pb::J1939_Options, hex("01000000")},
      {"peer to peer needs exactly 1", {{"J1939_PEER_TO_PEER", "01"}}, pb::J1939_Options, hex("00000000")},
      {"ethernet defaults", {}, pb::IP_Address, hex("C0A8000A FFFFFF00 FFFFFFFF")},
      {"ethernet values wrap to a byte",
       {{"Ethernet_IP1", "10"}, {"Ethernet_IP4", "257"}, {"Ethernet_SM4", "-1"}},
       pb::IP_Address,
       hex("0AA80001 FFFFFFFF")},
      {"gateway off",
       {{"Ethernet_GAT1", "10"}, {"Ethernet_GAT2", "0"}, {"Ethernet_GAT3", "0"}, {"Ethernet_GAT4", "1"}},
       pb::Gateway,
       hex("FFFFFFFF")},
      {"gateway on",
       {{"Ethernet_GAT1", "10"},
        {"Ethernet_GAT2", "0"},
        {"Ethernet_GAT3", "0"},
        {"Ethernet_GAT4", "1"},
        {"Ethernet_EN_GAT", "1"}},
       pb::Gateway,
       hex("0A000001")},
      {"dns off ignores the dns keys",
       {{"Eth_Conn_Primary_DNS1", "1"}, {"Eth_Conn_Secondary_DNS1", "2"}},
       pb::Secondary_DNS,
       hex("00000000")},
      {"dns off, primary", {{"Eth_Conn_Primary_DNS1", "1"}}, pb::Primary_DNS, hex("00000000")},
      {"dns on, defaults", {{"Eth_Conn_Enable_DNS", "1"}}, pb::Primary_DNS, hex("08080808")},
      {"dns on, secondary defaults", {{"Eth_Conn_Enable_DNS", "1"}}, pb::Secondary_DNS, hex("08080404")},
      {"dns on, values",
       {{"Eth_Conn_Enable_DNS", "1"}, {"Eth_Conn_Secondary_DNS1", "1"}, {"Eth_Conn_Secondary_DNS4", "x"}},
       pb::Secondary_DNS,
       hex("01080404")},
      {"dhcp flags", {{"Eth_Conn_DHCP_Cable", "1"}, {"Eth_Conn_DHCP_WiFi", "1"}}, pb::DHCP_Flags, hex("0300")},
      {"dhcp wifi only", {{"Eth_Conn_DHCP_WiFi", "1"}, {"Eth_Conn_DHCP_Cable", "Y"}}, pb::DHCP_Flags, hex("0200")},
      {"device name cut to 31",
       {{"Eth_Conn_Device_Name", name40}},
       pb::Device_Name,
       QByteArray(31, 'n') + QByteArray(1, 0) + QByteArray(2, 0)},
      {"block text is the low byte of each UTF-16 unit",
       {{"Eth_Conn_Device_Name", QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80!")}},
       pb::Device_Name,
       hex("E9 AC 3D 00 21 00")},
      {"ssid cut to its 32 bytes",
       {{"WiFi_SSID", ssid}, {"WiFi_PWD", "p"}},
       pb::WiFi_SSID,
       QByteArray("S") + QByteArray(31, 's') + "p"},
      {"password cut to its 64 bytes",
       {{"WiFi_PWD", QString(70, u'w')}},
       pb::WiFi_Password,
       QByteArray(64, 'w') + QByteArray(4, 0)},
      {"access point defaults",
       {},
       pb::DHCP_Flags,
       hex("0000 00 00 C0A800C8 FFFFFF00 80510100 0A 00 01 00 C0A80064 FFFFFF00 FFFFFFFF 00000000 00000000 00000000")},
      {"access point values",
       {{"WiFi_Secure_Type", "2"},
        {"WiFi_EN_DHCP", "1"},
        {"WiFi_Lease_Time", "60"},
        {"WiFi_Max_Client", "4"},
        {"WiFi_Channel", "0"},
        {"WiFi_EN_Gateway", "1"},
        {"WiFi_IP2_IP1", "9"}},
       pb::WiFi_DHCP_Server,
       hex("01 02 C0A800C8 FFFFFF00 3C000000 05 00 00 01 C0A80064 FFFFFF00 C0A80001 00000000 00000000")},
      {"packed first address carries",
       {{"WiFi_DHCP_First_IP1", "256"}, {"WiFi_DHCP_First_IP4", "-1"}},
       pb::WiFi_DHCP_First_IP,
       hex("00A900FF")},
      {"station leaves the access point fields 0",
       {{"WiFi_Type", "1"},
        {"WiFi_Max_Client", "4"},
        {"WiFi_Channel", "0"},
        {"WiFi_Secure_Type", "1"},
        {"WiFi_EN_DHCP", "1"}},
       pb::WiFi_DHCP_Server,
       hex("00 00 00000000 00000000 00000000 00 01 00 00")},
      {"wifi gateway needs exactly 1", {{"WiFi_EN_Gateway", "01"}}, pb::WiFi_Gateway, hex("FFFFFFFF")},
      {"table addresses are always set", {}, pb::Rx_Table_Add, hex("00000800 00400800")},
      {"mqtt area address", {}, pb::MQTT_Area_Add, hex("00800800")},
  };
  // A fresh folder for each case, through compileParGen.
  for (const FieldCase& c : cases) {
    const Compiled r = compileParGen(c.keys);
    // The two sides are compared as spaced hex, so a failure shows which byte differs.
    EXPECT_EQ(r.bank1.mid(c.offset, c.expected.size()).toHex(' '), c.expected.toHex(' ')) << c.what;
    // The stored checksum must equal the one recomputed over the whole block. Any field written
    // after the checksum would make this fail.
    EXPECT_EQ(le(r.bank1, pb::Checksum), paramBlockChecksum(reinterpret_cast<const uint8_t*>(r.bank1.constData())))
        << c.what;
  }
}

// Seconds are multiplied by 1000 in 32 bits. 4294968 × 1000 = 4294968000, and after wrapping by
// 4294967296 that leaves 704. -1 gives -1000, which is 0xFFFFFC18. Empty or non-numeric text gives
// 0.
TEST(CompileParameters, DeleteTimeout) {
  const std::pair<QString, uint32_t> cases[] = {
      {"5", 5000}, {"", 0}, {"x", 0}, {"4294968", 704} /* times 1000, wrapped to 32 bits */, {"-1", 0xFFFFFC18}};
  for (const auto& [text, ms] : cases)
    EXPECT_EQ(compileParGen({{"J1939_TIMEOUT", text}}).deleteTimeoutMs, ms) << text.toStdString();
  // No J1939_TIMEOUT key behaves like an unreadable one.
  EXPECT_EQ(compileParGen({}).deleteTimeoutMs, 0u);
}

// The modem settings are a text of KEY=value lines ending in CRLF. The AUTHTYPE words map to
// numbers: "PAP" gives 1, "chap" gives 2, "pap or chap" gives 3. The second SIM's lines and the
// SIM line appear only when the second SIM is enabled.
TEST(CompileParameters, ModemText) {
  auto modem = [](const Attrs& keys) {
    // Only the GSM configuration slice of the block is returned.
    const QByteArray b = compileParGen(keys).bank1.mid(pb::GSM_Config, pb::GSM_Config_Size);
    return b;
  };
  const QByteArray one = modem({{"GSM_GPRS_PIN", "1234"}, {"GSM_GPRS_APN", "internet"}, {"GSM_GPRS_AUTHTYPE", "PAP"}});
  const QByteArray oneText("PIN=1234\r\nAPN=internet\r\nAUTHTYPE=1\r\nUSERNAME=\r\nPASSWORD=\r\n");
  // The text is padded with 0 bytes up to 512.
  EXPECT_EQ(one, oneText + QByteArray(512 - oneText.size(), 0));

  const QByteArray two = modem({{"GSM_GPRS_AUTHTYPE", "pap or chap"},
                                {"GSM_GPRS_ENABLE_SECOND_SIM", "1"},
                                {"GSM_GPRS_PIN_2", "9"},
                                {"GSM_GPRS_AUTHTYPE_2", "chap"},
                                {"GSM_GPRS_USERNAME_2", "u"},
                                {"GSM_GPRS_PASSWORD_2", "p"},
                                {"GSM_GPRS_MAIN_SIM", "SIM 2"}});
  // Building a QByteArray from constData() stops at the first 0, so only the text is compared and
  // the padding is left out.
  EXPECT_EQ(QByteArray(two.constData()),
            "PIN=\r\nAPN=\r\nAUTHTYPE=3\r\nUSERNAME=\r\nPASSWORD=\r\n"
            "PIN2=9\r\nAPN2=\r\nAUTHTYPE2=2\r\nUSERNAME2=u\r\nPASSWORD2=p\r\nSIM=2\r\n");

  // Unknown type words give 0; the main SIM is 2 only for exactly "SIM 2".
  EXPECT_EQ(
      QByteArray(
          modem({{"GSM_GPRS_AUTHTYPE", "PAPCHAP"}, {"GSM_GPRS_ENABLE_SECOND_SIM", "1"}, {"GSM_GPRS_MAIN_SIM", "sim 2"}})
              .constData()),
      "PIN=\r\nAPN=\r\nAUTHTYPE=0\r\nUSERNAME=\r\nPASSWORD=\r\n"
      "PIN2=\r\nAPN2=\r\nAUTHTYPE2=0\r\nUSERNAME2=\r\nPASSWORD2=\r\nSIM=1\r\n");

  // A text longer than 512 characters loses its end, the terminating 0 included.
  const QByteArray cut = modem({{"GSM_GPRS_APN", QString(600, u'a')}});
  // 10 bytes of "PIN=\r\nAPN=" plus 502 'a' fill all 512 bytes. The remaining 'a's and the line
  // ends are dropped, and no 0 byte is left.
  EXPECT_EQ(cut, QByteArray("PIN=\r\nAPN=") + QByteArray(512 - 10, 'a'));
}

// Header fields are read with le at fixed offsets. Text fields hold area addresses that textAt
// follows to the stored string.
TEST(CompileParameters, ConnectionPartOfTheMqttArea) {
  const Compiled r = compileParGen({{"Working_Mode", "0"},
                                    {"MQTT_Server_URL", "broker"},
                                    {"MQTT_Server_Port", "70000"},
                                    {"MQTT_Client_ID", "id"},
                                    {"MQTT_Keep_Alive", "60"},
                                    {"MQTT_Clean_Session", "1"},
                                    {"MQTT_WillFlag", "1"},
                                    {"MQTT_Will_Topic_Name", "wt"},
                                    {"MQTT_Will_Message", "wm"},
                                    {"MQTT_Will_Retained", "1"},
                                    {"MQTT_Will_QoS", "2"},
                                    {"MQTT_PublishTopicConnection", "1"},
                                    {"MQTT_Connection_Topic_Name", "ct"},
                                    {"MQTT_Connection_Message", "cm"},
                                    {"MQTT_Connection_Retained", "1"},
                                    {"MQTT_Username", "u"},
                                    {"MQTT_Password", "pw"},
                                    {"MQTT_ASync_Send_Time", "7"},
                                    {"MQTT_Topic_DALI_Answer", "never"},
                                    {"TLS_Enable", "1"},
                                    {"TLS_En_Server_Auth", "1"},
                                    {"TLS_En_Client_Auth", "1"},
                                    {"TLS_Client_Auth_Key_Password", "kp"},
                                    {"NTP_Server_URL", "ntp"},
                                    {"NTP_Poll_Time", "x"}});
  const QByteArray& a = r.area;
  EXPECT_EQ(le(a, 0x00), 2u);  // Mode is 2 whatever Working_Mode holds
  EXPECT_EQ(le(a, 0x04), 7u);
  EXPECT_EQ(textAt(a, le(a, 0x08)), "broker");
  // Only the low 16 bits of the port are kept: 70000 - 65536 = 4464.
  EXPECT_EQ(le(a, 0x0C, 2), 70000u & 0xFFFF);
  EXPECT_EQ(textAt(a, le(a, 0x17)), "id");
  EXPECT_EQ(le(a, 0x1B), 2u);
  EXPECT_EQ(le(a, 0x23, 2), 60u);
  // Clean session and will flag, one byte each.
  EXPECT_EQ(a.mid(0x25, 2), hex("01 01"));
  EXPECT_EQ(textAt(a, le(a, 0x2F)), "wt");
  EXPECT_EQ(textAt(a, le(a, 0x3B)), "wm");
  // Will retained, then will QoS 2.
  EXPECT_EQ(a.mid(0x47, 2), hex("01 02"));
  EXPECT_EQ(textAt(a, le(a, 0x49)), "u");
  EXPECT_EQ(textAt(a, le(a, 0x55)), "pw");
  // The three TLS switches read as 1 at 0x79, 0x7D and 0x89.
  EXPECT_EQ(le(a, 0x79), 1u);
  EXPECT_EQ(le(a, 0x7D), 1u);
  EXPECT_EQ(le(a, 0x89), 1u);
  EXPECT_EQ(le(a, 0x9D), 0u);
  EXPECT_EQ(textAt(a, le(a, 0xA1)), "kp");
  EXPECT_EQ(textAt(a, le(a, 0xA5)), "ntp");
  // An NTP poll time that is not a number still leaves 1000 here.
  EXPECT_EQ(le(a, 0xA9), 1000u);
  // The single byte at 0xAD is the publish-connection-topic switch.
  EXPECT_EQ(a[0xAD], 1);
  EXPECT_EQ(textAt(a, le(a, 0xAE)), "ct");
  EXPECT_EQ(textAt(a, le(a, 0xBA)), "cm");
  // Connection retained is 1, followed by a 0 byte.
  EXPECT_EQ(a.mid(0xC6, 2), hex("01 00"));
  EXPECT_EQ(a.mid(0xC8, 12), QByteArray(12, 0));  // the DALI answer topic is never compiled
  // Texts follow the header in their fixed order.
  EXPECT_EQ(a.mid(0xDD, 27), QByteArray("broker\0id\0wt\0wm\0u\0pw\0kp\0", 24) + QByteArray("ntp", 3));
}

// Certificate names in ParGen are looked up in the Certificates folder. The file is decoded by its
// byte-order mark, or as UTF-8 when that is valid and as Latin-1 otherwise, then stored as UTF-8
// with every line ending as CRLF.
TEST(CompileParameters, Certificates) {
  ProjectFolder p;
  p.certificate("server.pem", "line1\r\nline2\nline3\rlast");
  // The UTF-8 mark is dropped, and the two line feeds become two CRLFs with no line added.
  p.certificate("ca.pem", "\xEF\xBB\xBF\xC3\xA9\n\n");  // UTF-8 with its mark; an empty line
  p.certificate("client.pem", QByteArray("\xFF\xFE"
                                         "a\0\n\0b\0",
                                         8));  // UTF-16 LE
  // \xE9 is not valid UTF-8, so the file is read as Latin-1 and each é becomes the two UTF-8 bytes
  // C3 A9.
  p.certificate("key.pem", "\xE9t\xE9");       // not UTF-8: Latin-1
  // A folder with a certificate's name, which must not be read as a file.
  QDir().mkpath(p.file("Certificates/folder.pem"));
  // A real file in the project folder but outside Certificates.
  writeFile(p.file("outside.pem"), "secret");
  const Compiled r = compileParGen({{"TLS_Server_Auth_Certificate", "server.pem"},
                                    {"TLS_Client_CA_Certificate", "ca.pem"},
                                    {"TLS_Client_Auth_Certificate", "client.pem"},
                                    {"TLS_Client_Auth_Key", "key.pem"}},
                                   &p);
  const QByteArray& a = r.area;
  // A final CRLF is added when the text lacks one.
  EXPECT_EQ(textAt(a, le(a, 0x81)), "line1\r\nline2\r\nline3\r\nlast\r\n");
  // Length without the 0: three lines of 7 bytes plus "last\r\n" gives 21 + 6 = 27.
  EXPECT_EQ(le(a, 0x85), 27u);
  EXPECT_EQ(textAt(a, le(a, 0xD4)), "\xC3\xA9\r\n\r\n");
  // C3 A9 and two CRLFs make 6 bytes.
  EXPECT_EQ(le(a, 0xD8), 6u);
  EXPECT_EQ(textAt(a, le(a, 0x8D)), "a\r\nb\r\n");
  EXPECT_EQ(textAt(a, le(a, 0x95)), "\xC3\xA9t\xC3\xA9\r\n");
  // 2 + 1 + 2 bytes of text plus the CRLF make 7.
  EXPECT_EQ(le(a, 0x99), 7u);

  // A name without a file of that name, a folder or a path outside the folder: the text itself.
  const Compiled n = compileParGen({{"TLS_Server_Auth_Certificate", "missing.pem"},
                                    {"TLS_Client_CA_Certificate", "folder.pem"},
                                    {"TLS_Client_Auth_Certificate", "../outside.pem"},
                                    {"TLS_Client_Auth_Key", ""}},
                                   &p);
  // The names are kept as given, with no line ending added.
  EXPECT_EQ(textAt(n.area, le(n.area, 0x81)), "missing.pem");
  EXPECT_EQ(textAt(n.area, le(n.area, 0xD4)), "folder.pem");
  EXPECT_EQ(textAt(n.area, le(n.area, 0x8D)), "../outside.pem");
  // An empty text points at the single 0 byte at area offset 0xDC, which comes right before the
  // stored texts, and its length is 0.
  EXPECT_EQ(le(n.area, 0x95), 0x880DCu);
  EXPECT_EQ(le(n.area, 0x99), 0u);
}

// A certificate the converter could not take as a PEM text is refused, never cut at its first 0
// byte or mangled by the text decoding.
TEST(CompileParameters, BinaryCertificatesAreRefusedNamingTheFile) {
  // The PEM text has 56 bytes with a 0 inside, and the DER bytes are not text at all.
  const std::pair<const char*, QByteArray> cases[] = {
      {"a PEM holding a 0 byte",
       QByteArray("-----BEGIN CERTIFICATE-----\nMIIB\0szCC\n-----END CERTIFICATE-----\n", 56)},
      {"a binary DER certificate", QByteArray::fromHex("308201b33082015aa00302010202143105000b")},
  };
  for (const auto& [what, bytes] : cases) {
    ProjectFolder p;
    p.certificate("ca.pem", bytes);
    p.parGen({{"TLS_Client_CA_Certificate", "ca.pem"}});
    ConfigurationCompiler c = p.compiler();
    QString error;
    // The compilation must fail, not store a shortened or re-decoded text.
    EXPECT_FALSE(c.Compile_Project(&error)) << what;
    // The error gives the file's full path in the platform's own separators.
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(p.file("Certificates/ca.pem"))))
        << what << ": " << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("a PEM text file is expected"))) << what << ": " << error.toStdString();
    // The failure is put on ParGen, the file whose key named the certificate.
    EXPECT_EQ(c.failedFile, ProjectFileKind::ParGen) << what;
  }
}

// Without ParGen.xml, the first bank must equal a reset block in which only the three table
// addresses are set.
TEST(CompileParameters, NoParGenKeepsEveryDefault) {
  ProjectFolder p;
  ConfigurationCompiler c = p.compiler();
  QString error;
  ASSERT_TRUE(c.Compile_Project(&error));
  ParamBlock defaults;
  Reset_Param_Block(defaults);
  // These three addresses are set even when there is no parameter file; 0x88000 is the address the
  // MQTT area's pointers are based on.
  defaults.setU32(pb::Rx_Table_Add, 0x80000);
  defaults.setU32(pb::Tx_Table_Add, 0x84000);
  defaults.setU32(pb::MQTT_Area_Add, 0x88000);
  ImageBuffer img(kParamImageCapacity);
  // Write_Param_Block returns the number of bytes it wrote, and that becomes the image length.
  img.length = Write_Param_Block(defaults, img, 0);
  EXPECT_EQ(c.bank1(), img.bytes());
  EXPECT_EQ(c.mqtt.Mode, 0u);
  EXPECT_EQ(c.mqtt.Time_Poll, 0u);
  EXPECT_EQ(c.deleteTimeoutMs, 0u);
}

TEST(CompileParameters, ElementTextsAsWritten) {
  // Blanks alone are a value, and line breaks in a pasted certificate stay as written.
  ProjectFolder p;
  // Raw XML is written rather than using parGen, so the element texts reach the compiler exactly
  // as typed.
  writeFile(p.file("ParGen.xml"),
            "<Par_Gen><MQTT_Server_URL> </MQTT_Server_URL>"
            "<TLS_Server_Auth_Certificate>-----BEGIN-----\r\nQUJD\r\n-----END-----"
            "</TLS_Server_Auth_Certificate><MQTT_Client_ID>a\nb</MQTT_Client_ID></Par_Gen>");
  // compileImages gives both banks; the MQTT area comes from the second.
  const auto [b1, b2] = compileImages(p);
  const QByteArray a = area(b2);
  // A single blank is kept, not trimmed to nothing.
  EXPECT_EQ(textAt(a, le(a, 0x08)), " ");
  EXPECT_EQ(textAt(a, le(a, 0x81)), "-----BEGIN-----\r\nQUJD\r\n-----END-----");
  EXPECT_EQ(textAt(a, le(a, 0x17)), "a\nb");
}
