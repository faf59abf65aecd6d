// kolvane-cli diff: a single change to a project shows only the fields it changes, in inspect's words,
// secrets are named but never shown, and the firmware is compared by byte range.
#include <QProcess>
#include <gtest/gtest.h>

#include "support/test_support.h"

using namespace kv::test;

namespace {

struct DiffRun {
  int exitCode;
  QString out, err;
};

// Runs "diff from to" and returns the exit code and decoded output.
DiffRun diff(const QString& from, const QString& to) {
  QProcess p;
  p.start(QStringLiteral(KOLVANE_CLI), {QStringLiteral("diff"), from, to});
  EXPECT_TRUE(p.waitForFinished(30000));
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The base project. Each case copies it and changes a single field in one of its three files.
struct Project {
  QByteArray parGen =
      "<Par_Gen><MQTT_Server_URL>broker</MQTT_Server_URL><MQTT_Password>pw1</MQTT_Password>"
      "<J1939_BAUDRATE>3</J1939_BAUDRATE></Par_Gen><!--SW_VERSION = 1.104-->";
  QByteArray topics =
      "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"pa\" Retained=\"N\" QoS=\"1\" Mnemonic=\"m\"/></MQTT_Publish>"
      "<MQTT_Subscribe><row Topic=\"s\" Retained=\"N\" QoS=\"0\" Template=\"@x8.8@\" "
      "Mnemonic=\"\"/></MQTT_Subscribe></MQTT_Set_Topic>";
  QByteArray send = "<Transmit_J1939><row Priority=\"6\" DP=\"0\" PGN=\"61444\" SA=\"0\"/></Transmit_J1939>";
  void write(const TempDir& dir) const {
    writeFile(dir.file("ParGen.xml"), parGen);
    writeFile(dir.file("MQTT_Set_Topic.xml"), topics);
    writeFile(dir.file("J1939_Send_Frames.xml"), send);
  }
};

// Takes the text by value and returns the changed copy. It fails the test when the text to replace
// is absent, so a mistyped case cannot pass as "nothing changed".
QByteArray replaced(QByteArray text, const char* from, const char* to) {
  EXPECT_TRUE(text.contains(from)) << from;
  return text.replace(from, to);
}

TEST(CliDiff, ASingleChangeShowsOnlyItsFieldsInInspectsWords) {
  const Project base;
  TempDir before;
  base.write(before);
  const struct {
    const char* what;
    Project changed;
    const char* line;
  } cases[] = {
      {"nothing", base, "No differences."},
      {"one parameter",
       {replaced(base.parGen, "<J1939_BAUDRATE>3<", "<J1939_BAUDRATE>2<"), base.topics, base.send},
       "parameter Baud_Rate: 62500 -> 50000\nparameter Baud_Rate_2: 62500 -> 50000"},
      {"one topic row",
       {base.parGen, replaced(base.topics, "Topic=\"pa\"", "Topic=\"pb\""), base.send},
       "publication #1: Publish_Topic \"pa\" -> \"pb\""},
      {"one frame row",
       {base.parGen, base.topics, replaced(base.send, "PGN=\"61444\"", "PGN=\"61443\"")},
       "send frame #1: ID 0x18F00400 -> 0x18F00300, PGN 61444 (0xF004) -> 61443 (0xF003)"},
      {"a secret",
       {replaced(base.parGen, ">pw1<", ">pw2<"), base.topics, base.send},
       "MQTT Password: changed (secret, not shown)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir after;
    c.changed.write(after);
    const DiffRun r = diff(before.path(), after.path());
    // Exit 0 only when there are no differences; any difference gives 1.
    EXPECT_EQ(r.exitCode, QLatin1String(c.line) == QLatin1String("No differences.") ? 0 : 1) << r.err.toStdString();
    EXPECT_EQ(r.out, QLatin1String(c.line) + u'\n');
    // The new password must not leak, even in the case that changes it.
    EXPECT_FALSE(r.out.contains(QLatin1String("pw2")));
  }
}

TEST(CliDiff, ImageFoldersCompareTheFirmwareByByteRange) {
  TempDir a, b;
  Project().write(a);
  QProcess compile;
  compile.start(QStringLiteral(KOLVANE_CLI), {QStringLiteral("compile"), a.path()});
  ASSERT_TRUE(compile.waitForFinished(30000));
  ASSERT_EQ(compile.exitCode(), 0);
  // Bytes 100 and 110 change (0x64, 0x6E). The nine unchanged bytes between them are few enough
  // for one range. Byte 4000 (0xFA0) forms a range of its own. The output shows these offsets plus
  // 0x08000.
  QByteArray firmware(4096, 'x');
  writeFile(a.file("bin/Sim52807.sim"), firmware);
  firmware[100] = 'y';
  firmware[110] = 'y';  // close enough to be one range
  firmware[4000] = 'y';
  // The second folder gets exact copies of both banks, so only the firmware differs.
  QDir().mkpath(b.file("sent"));
  for (const char* name : {"bank1.bin", "bank2.bin"})
    writeFile(b.file(QStringLiteral("sent/") + name), readFile(a.file(QStringLiteral("bin/") + name)));
  writeFile(b.file("sent/Sim52807.sim"), firmware);
  const DiffRun r = diff(a.file("bin"), b.file("sent"));
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  EXPECT_EQ(r.out, QStringLiteral("firmware bytes 0x08064..0x0806E, 0x08FA0..0x08FA0 differ\n"));

  // A side that cannot be read is a wrong call.
  const DiffRun bad = diff(a.file("bin"), a.file("missing"));
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(bad.err.startsWith(QStringLiteral("error: "))) << bad.err.toStdString();
}

}  // namespace
