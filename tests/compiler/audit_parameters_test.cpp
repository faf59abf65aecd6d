// ParGen.xml as a whole document: what stops the compilation and what still reads.
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "compiler/compile_driver.h"
#include "project_fixture.h"

using namespace kv;
using namespace kv::test;

// Nine documents, each one line long and each breaking XML well-formedness in a different way,
// must all make the compile driver fail and leave no bank file behind.
TEST(CompileParametersDocument, ParGenThatIsNotWellFormedStopsTheCompilation) {
  const std::pair<const char*, QByteArray> cases[] = {
      {"a second root element", "<Par_Gen><Ethernet_IP1>10</Ethernet_IP1></Par_Gen><Par_Gen/>"},
      {"text after the root", "<Par_Gen><Ethernet_IP1>10</Ethernet_IP1></Par_Gen>junk"},
      {"an undeclared entity", "<Par_Gen><MQTT_Server_URL>a&nbsp;b</MQTT_Server_URL></Par_Gen>"},
      {"a repeated attribute", "<Par_Gen><Ethernet_IP1 a=\"1\" a=\"2\">10</Ethernet_IP1></Par_Gen>"},
      {"a control character", "<Par_Gen><Eth_Conn_Device_Name>a\x01</Eth_Conn_Device_Name></Par_Gen>"},
      {"a reference to character 0", "<Par_Gen><Eth_Conn_Device_Name>a&#0;b</Eth_Conn_Device_Name></Par_Gen>"},
      {"bytes that are not UTF-8 without a declaration",
       "<Par_Gen><Eth_Conn_Device_Name>\xE9</Eth_Conn_Device_Name></Par_Gen>"},
      {"a declaration after the root", "<Par_Gen/><?xml version=\"1.0\"?>"},
      {"]]> in a text", "<Par_Gen><MQTT_Client_ID>a]]>b</MQTT_Client_ID></Par_Gen>"},
  };
  // Every case gets a fresh project folder, so bank files written by an earlier case cannot hide a
  // write by this one.
  for (const auto& [what, xml] : cases) {
    ProjectFolder p;
    writeFile(p.file("ParGen.xml"), xml);
    QString error;
    // The case name is streamed after each expectation so that a failure names the document that
    // was let through.
    EXPECT_FALSE(compileAndWriteBankFiles(p.path(), textTable(), &error)) << what;
    EXPECT_TRUE(error.contains(QStringLiteral("ParGen.xml is not a valid XML file: ")))
        << what << ": " << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("line 1, column "))) << what << ": " << error.toStdString();
    // Neither image may be written once the parameter file is rejected, not even the other bank.
    EXPECT_FALSE(QFileInfo::exists(p.file("bin/bank1.bin"))) << what;
    EXPECT_FALSE(QFileInfo::exists(p.file("bin/bank2.bin"))) << what;
  }
}

// Five different but well-formed ways of writing the same two values must compile to identical
// bytes.
TEST(CompileParametersDocument, WellFormedFormsOfTheFileStillRead) {
  // Each file sets Ethernet_IP1 to 10 and the device name to "é" in its own way.
  const std::pair<const char*, QByteArray> cases[] = {
      {"declaration, line breaks and comments",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- made by hand -->\r\n<Par_Gen>\r\n"
       "  <Ethernet_IP1>10</Ethernet_IP1>\r\n  <Eth_Conn_Device_Name>\xC3\xA9</Eth_Conn_Device_Name>\r\n"
       "</Par_Gen>\r\n<!--SW_VERSION = 1.104-->\r\n"},
      {"byte-order mark",
       "\xEF\xBB\xBF<Par_Gen><Ethernet_IP1>10</Ethernet_IP1>"
       "<Eth_Conn_Device_Name>\xC3\xA9</Eth_Conn_Device_Name></Par_Gen>"},
      {"Latin-1 by its declaration",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Par_Gen><Ethernet_IP1>10"
       "</Ethernet_IP1><Eth_Conn_Device_Name>\xE9</Eth_Conn_Device_Name></Par_Gen>"},
      {"character references and a section of character data",
       "<Par_Gen><Ethernet_IP1><![CDATA[10]]></Ethernet_IP1><Eth_Conn_Device_Name>&#233;</Eth_Conn_Device_Name>"
       "</Par_Gen>"},
      {"a document type",
       "<!DOCTYPE Par_Gen><Par_Gen><Ethernet_IP1>10</Ethernet_IP1>"
       "<Eth_Conn_Device_Name>&#xE9;</Eth_Conn_Device_Name></Par_Gen>"},
  };
  for (const auto& [what, xml] : cases) {
    ProjectFolder p;
    writeFile(p.file("ParGen.xml"), xml);
    ConfigurationCompiler c = p.compiler();
    QString error;
    // ASSERT rather than EXPECT, so that bank1() is never read after a failed compilation.
    ASSERT_TRUE(c.Compile_Project(&error)) << what << ": " << error.toStdString();
    const QByteArray b1 = c.bank1();
    // The first byte 0x0A is the Ethernet_IP1 value from the file; the other three bytes are what
    // the compiler fills in for parameters the file leaves out.
    EXPECT_EQ(b1.mid(pb::IP_Address, 4), hex("0AA8000A")) << what;
    // Whether the file carries é as UTF-8, as Latin-1 or as a character reference, the image holds
    // the single byte E9 followed by the 0 terminator.
    EXPECT_EQ(b1.mid(pb::Device_Name, 2), hex("E900")) << what;
  }
}

TEST(CompileParametersDocument, AccessPointFieldsFollowTheStoredWiFiType) {
  // WiFi_Type is a byte: 256 is stored as 0, the access point, whose fields are then filled;
  // 257 is stored as 1, the station, whose access-point fields stay 0.
  const std::pair<const char*, QByteArray> cases[] = {
      {"256", hex("00 00 C0A800C8 FFFFFF00 80510100 0A 00 01 00")},
      {"257", hex("00 00 00000000 00000000 00000000 00 01 00 00")},
  };
  for (const auto& [type, expected] : cases) {
    ProjectFolder p;
    // Only WiFi_Type is given, so the two cases differ in nothing else.
    p.parGen({{"WiFi_Type", type}});
    const auto [b1, b2] = compileImages(p);
    // The comparison is made on spaced hex text, so a failure prints the bytes side by side; the
    // width is that of the expected block.
    EXPECT_EQ(b1.mid(pb::WiFi_DHCP_Server, expected.size()).toHex(' '), expected.toHex(' ')) << type;
  }
}
