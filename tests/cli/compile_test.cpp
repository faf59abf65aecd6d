// kolvane-cli compile and inspect, run as the installer runs them.
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QProcess>
#include <QFile>
#include <gtest/gtest.h>

#include "compiler/compile_driver.h"
#include "support/test_support.h"

using namespace kv;
using namespace kv::test;

namespace {

// Keeps the raw bytes, because inspect's --json output is parsed with QJsonDocument::fromJson.
struct CliRun {
  int exitCode;
  QByteArray out, err;
};

CliRun cli(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(KOLVANE_CLI), args);
  EXPECT_TRUE(p.waitForFinished(30000));
  return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// A small project that compiles. J1939_BAUDRATE 3 reads back as Baud_Rate 62500, and the password
// is the secret that inspect hides by default.
void writeProject(const TempDir& dir) {
  writeFile(dir.file("ParGen.xml"),
            "<Par_Gen><MQTT_Server_URL>broker</MQTT_Server_URL><MQTT_Password>pw</MQTT_Password>"
            "<J1939_BAUDRATE>3</J1939_BAUDRATE></Par_Gen><!--SW_VERSION = 1.104-->");
  writeFile(dir.file("MQTT_Set_Topic.xml"),
            "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"p\" Retained=\"N\" QoS=\"1\" Mnemonic=\"m\"/></MQTT_Publish>"
            "<MQTT_Subscribe><row Topic=\"s\" Retained=\"N\" QoS=\"0\" Template=\"@x8.8@\" "
            "Mnemonic=\"\"/></MQTT_Subscribe></MQTT_Set_Topic>");
  writeFile(dir.file("J1939_Send_Frames.xml"),
            "<Transmit_J1939><row Priority=\"6\" DP=\"0\" PGN=\"61444\" SA=\"0\"/></Transmit_J1939>");
}

}  // namespace

// The same project is compiled twice into separate folders, by the CLI and by the library call the
// window uses, so the bank files can be compared byte for byte.
TEST(CliCompile, WritesTheSameFilesAsTheWindowAndInspectReadsThemBack) {
  TempDir a, b;
  writeProject(a);
  writeProject(b);
  const CliRun r = cli({QStringLiteral("compile"), a.path()});
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  EXPECT_TRUE(r.err.isEmpty());
  QString error;
  ASSERT_TRUE(compileAndWriteBankFiles(b.path(), textTable(), &error));
  const QByteArray bank1 = readFile(a.file("bin/bank1.bin")), bank2 = readFile(a.file("bin/bank2.bin"));
  // bank1 always comes out at exactly 2048 bytes.
  EXPECT_EQ(bank1.size(), 2048);
  EXPECT_EQ(bank1, readFile(b.file("bin/bank1.bin")));
  EXPECT_EQ(bank2, readFile(b.file("bin/bank2.bin")));

  // --show-secrets lets the password appear in the JSON.
  const CliRun j = cli({QStringLiteral("inspect"), a.file("bin/bank1.bin"), a.file("bin/bank2.bin"),
                        QStringLiteral("--json"), QStringLiteral("--show-secrets")});
  EXPECT_EQ(j.exitCode, 0) << j.out.constData();
  const QJsonObject o = QJsonDocument::fromJson(j.out).object();
  EXPECT_EQ(o[QStringLiteral("parameters")][QStringLiteral("Baud_Rate")].toInt(), 62500);
  EXPECT_EQ(o[QStringLiteral("mqtt")][QStringLiteral("Password")].toString(), QStringLiteral("pw"));
  // The one subscription was written with a template and no Position attribute, and it reads back
  // with Position 1.
  EXPECT_EQ(o[QStringLiteral("subscriptions")][0][QStringLiteral("Position")].toInt(), 1);
  EXPECT_EQ(o[QStringLiteral("send_frames")][0][QStringLiteral("ID")].toDouble(), double(0x18F00400));
  EXPECT_TRUE(o[QStringLiteral("problems")].toArray().isEmpty());

  // Without --json the output is a padded text table, and without --show-secrets the password is
  // left out.
  const CliRun t = cli({QStringLiteral("inspect"), a.file("bin/bank1.bin"), a.file("bin/bank2.bin")});
  EXPECT_EQ(t.exitCode, 0);
  EXPECT_TRUE(t.out.contains("Server_Address            \"broker\"")) << t.out.constData();
  EXPECT_FALSE(t.out.contains("\"pw\""));
}

TEST(CliCompile, ErrorsAreOneLineAndWriteNothing) {
  TempDir dir;
  writeProject(dir);
  // QoS "x" is not a number, so compiling must fail. The newline after the root checks that the
  // error is still reported on a single output line.
  writeFile(dir.file("MQTT_Set_Topic.xml"),
            "<MQTT_Set_Topic>\n<MQTT_Publish><row Topic=\"p\" Retained=\"N\" QoS=\"x\" Mnemonic=\"m\"/></MQTT_Publish>"
            "<MQTT_Subscribe/></MQTT_Set_Topic>");
  const CliRun r = cli({QStringLiteral("compile"), dir.path()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.startsWith("error: ")) << r.err.constData();
  // Exactly one newline: the whole error is one line.
  EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
  EXPECT_TRUE(r.err.contains("QoS")) << r.err.constData();
  // A failed compile leaves neither bank file behind.
  EXPECT_FALSE(QFile::exists(dir.file("bin/bank1.bin")));
  EXPECT_FALSE(QFile::exists(dir.file("bin/bank2.bin")));

  // A missing project folder is a compile error (exit 1); only a missing argument is a usage error
  // (exit 2).
  const CliRun missing = cli({QStringLiteral("compile"), dir.file("no-such-project")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.startsWith("error: "));
  EXPECT_EQ(cli({QStringLiteral("compile")}).exitCode, 2);
}

TEST(CliInspect, SaysWhatIsWrong) {
  TempDir dir;
  writeProject(dir);
  ASSERT_EQ(cli({QStringLiteral("compile"), dir.path()}).exitCode, 0);
  QByteArray bank1 = readFile(dir.file("bin/bank1.bin"));
  // Changing one byte at offset 0x200 must be reported as a broken checksum of the parameter
  // block, with exit 1.
  bank1[0x200] = 1;
  writeFile(dir.file("bad1.bin"), bank1);
  const CliRun r = cli({QStringLiteral("inspect"), dir.file("bad1.bin")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.out.contains("checksum of the parameter block")) << r.out.constData();
  const CliRun missing = cli({QStringLiteral("inspect"), dir.file("none.bin")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.startsWith("error: cannot read")) << missing.err.constData();
  // An unknown option is a usage error: exit 2.
  EXPECT_EQ(cli({QStringLiteral("inspect"), dir.file("bin/bank1.bin"), QStringLiteral("--bogus")}).exitCode, 2);

  // A file larger than the converter's room for its image is refused before it is read: a
  // sparse 4 GB data image costs no memory and no time.
  QFile huge(dir.file("huge.bin"));
  // resize makes a sparse file of 4 << 30 = 4294967296 bytes without writing data.
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(4) << 30));
  huge.close();
  const CliRun big = cli({QStringLiteral("inspect"), dir.file("bin/bank1.bin"), dir.file("huge.bin")});
  EXPECT_EQ(big.exitCode, 1);
  EXPECT_TRUE(big.err.contains("huge.bin is larger than the converter's room for this image (524288 bytes)"))
      << big.err.constData();
  const CliRun big1 = cli({QStringLiteral("inspect"), dir.file("huge.bin")});
  EXPECT_EQ(big1.exitCode, 1);
  EXPECT_TRUE(big1.err.contains("(131072 bytes)")) << big1.err.constData();
}
