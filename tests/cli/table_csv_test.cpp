// kolvane-cli export / import: a table of a project as CSV and back.
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "text/texts.h"
#include "support/test_support.h"

using namespace kv;
using namespace kv::test;

namespace {

struct CliRun {
  int exitCode;
  QByteArray out;
  QString err;
};

CliRun cli(const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  p.start(QStringLiteral(KOLVANE_CLI), args);
  EXPECT_TRUE(p.waitForStarted());
  p.write(input);
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished(30000));
  return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(CliTableCsv, ExportThenImportGivesTheSameFileAndFailedChecksWriteNothing) {
  if (textTable().size() == 0) textTable().build();
  TempDir dir;
  // Written as the topic window writes it, with a comma, quotes, a line break and an accent.
  writeFile(
      dir.file("MQTT_Set_Topic.xml"),
      "<MQTT_Set_Topic><MQTT_Publish>"
      "<row Topic=\"plant/a,b\" Retained=\"N\" QoS=\"0\" DataType=\"Float\" Dimension=\"4\" Position=\"0\" "
      "IPAddress=\"\" FormatHex=\"N\" InputTemplate=\"\" Template=\"{&#13;&#10;&quot;t&quot;:$VALUE$&#13;&#10;}\" "
      "OnChange=\"Y\" OnCMD=\"N\" OnTimer=\"N\" Time=\"\" Mnemonic=\"Température\"/>"
      "</MQTT_Publish><MQTT_Subscribe>"
      "<row Topic=\"cmd\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" Dimension=\"1\" Position=\"4\" IPAddress=\"\" "
      "Port=\"\" EthType=\"\" InputTemplate=\"\" FormatHex=\"N\" Template=\"\" Mnemonic=\"\"/>"
      "</MQTT_Subscribe><MQTT_Options><Option_Allow_CR_LF>Y</Option_Allow_CR_LF></MQTT_Options></MQTT_Set_Topic>");
  // Once through the program so that the file is exactly as OK writes it.
  const QString csv = dir.file("pub.csv");
  ASSERT_EQ(cli({"export", dir.path(), "publish", csv}).exitCode, 0);
  const CliRun first = cli({"import", dir.path(), "publish", csv});
  ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
  const QByteArray file = read(dir.file("MQTT_Set_Topic.xml"));
  ASSERT_EQ(cli({"export", dir.path(), "publish", csv}).exitCode, 0);
  ASSERT_EQ(cli({"import", dir.path(), "publish", csv}).exitCode, 0);
  EXPECT_EQ(read(dir.file("MQTT_Set_Topic.xml")), file);
  EXPECT_TRUE(file.contains("Topic=\"cmd\""));  // the other table stays

  // "-" is standard output and input.
  const CliRun out = cli({"export", dir.path(), "publish", "-"});
  EXPECT_EQ(out.out, read(csv));
  EXPECT_TRUE(out.out.contains("\"plant/a,b\""));
  EXPECT_TRUE(out.out.contains("Température"));

  // A QoS the compiler warns about: told, nothing written unless forced.
  QByteArray bad = read(csv);
  bad.replace("\"plant/a,b\",N,0,", "\"plant/a,b\",N,7,");
  const CliRun refused = cli({"import", dir.path(), "publish", "-"}, bad);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains("QoS 7")) << refused.err.toStdString();
  EXPECT_EQ(read(dir.file("MQTT_Set_Topic.xml")), file);
  EXPECT_EQ(cli({"import", dir.path(), "publish", "-", "--force"}, bad).exitCode, 0);
  EXPECT_TRUE(read(dir.file("MQTT_Set_Topic.xml")).contains("QoS=\"7\""));

  // Frames: a new receive table from standard input.
  const CliRun rx = cli({"import", dir.path(), "receive", "-"}, "DP,PGN,SA,TP_Start,TP_NByte\r\n0,61444,0,0,8\r\n");
  EXPECT_EQ(rx.exitCode, 0) << rx.err.toStdString();
  EXPECT_TRUE(read(dir.file("J1939_Rec_Frames.xml")).contains("PGN=\"61444\""));
  EXPECT_EQ(cli({"export", dir.path(), "nothing", "-"}).exitCode, 2);
}

}  // namespace
