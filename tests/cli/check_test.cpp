// kolvane-cli check: every failure of every window's checks, with file and row.
#include <QProcess>
#include <gtest/gtest.h>

#include "text/texts.h"
#include "support/test_support.h"

using namespace kv;
using namespace kv::test;

namespace {

struct CheckRun {
  int exitCode;
  QString out, err;
};

// Starts the program at KOLVANE_CLI with "check", the project folder, then any options, and waits
// up to 30 seconds. A timeout is only a non-fatal expectation failure, so the run's exit code and
// output are still returned and compared.
CheckRun check(const QString& project, const QStringList& options = {}) {
  QProcess p;
  p.start(QStringLiteral(KOLVANE_CLI), QStringList{QStringLiteral("check"), project} + options);
  EXPECT_TRUE(p.waitForFinished(30000));
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(CliCheck, ListsEveryFailureOfEveryFileInTheWindowsWords) {
  // T(1851) below reads the text table, so it is built here, once per process, when it is still
  // empty.
  if (textTable().size() == 0) textTable().build();
  TempDir dir;
  // Only J1939_TIMEOUT (-5) should fail in this file; NTP_Poll_Time 60 passes.
  writeFile(dir.file("ParGen.xml"),
            "<Par_Gen><NTP_Poll_Time>60</NTP_Poll_Time><J1939_TIMEOUT>-5</J1939_TIMEOUT></Par_Gen>");
  // Publish row 1 fails twice (Dimension 2 for a Float, Position 1440 past 1439), publish row 2
  // has a template with an unknown keyword, and subscribe row 1 has no DataType: four lines in
  // all.
  writeFile(
      dir.file("MQTT_Set_Topic.xml"),
      "<MQTT_Set_Topic><MQTT_Publish>"
      "<row Topic=\"a\" Retained=\"N\" QoS=\"0\" DataType=\"Float\" Dimension=\"2\" Position=\"1440\" Mnemonic=\"\"/>"
      "<row Topic=\"b\" Retained=\"N\" QoS=\"0\" DataType=\"Int\" Dimension=\"2\" Position=\"0\" Template=\"$\" "
      "Mnemonic=\"\"/>"
      "</MQTT_Publish><MQTT_Subscribe>"
      "<row Topic=\"c\" Retained=\"N\" QoS=\"0\" Dimension=\"1\" Position=\"0\" Mnemonic=\"\"/>"
      "</MQTT_Subscribe></MQTT_Set_Topic>");
  // Row 1 has PGN 0x10000, one past 0xFFFF; row 2 asks for TP_NByte 1441, one past the 1440 limit.
  writeFile(dir.file("J1939_Rec_Frames.xml"),
            "<Receive_J1939><row DP=\"0\" PGN=\"0x10000\" SA=\"3\"/>"
            "<row DP=\"0\" PGN=\"1\" SA=\"3\" TP=\"Y\" TP_Start=\"0\" TP_NByte=\"1441\"/></Receive_J1939>");
  // The element is cut off mid-tag, so the file is not well-formed, yet its first row can still be
  // read.
  writeFile(dir.file("J1939_Send_Frames.xml"), "<Transmit_J1939><row Priority=\"9\"");

  const CheckRun r = check(dir.path());
  EXPECT_EQ(r.exitCode, 1);
  // SkipEmptyParts drops the empty piece after the final newline.
  const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
  const QStringList want = {
      "ParGen.xml: " + T(1851),
      "MQTT_Set_Topic.xml, MQTT Publish row 1: Error row 1!! [MQTT Publish] Dimension must be equal to 4 or 8",
      "MQTT_Set_Topic.xml, MQTT Publish row 1: Error row 1!! [MQTT Publish] Position must be beetween 0 and 1439",
      "MQTT_Set_Topic.xml, MQTT Publish row 2: Error row 2!! [MQTT Publish] Template not Correct, Check the Keywords",
      "MQTT_Set_Topic.xml, MQTT Subscribe row 1: Error row 1!! [MQTT Subscribe] Data Type must be selected",
      "J1939_Rec_Frames.xml, row 1: Error in row 1!! PGN must be between 0x0000 and 0xFFFF",
      "J1939_Rec_Frames.xml, row 2: Error!! Too many bytes of data, the max number is 1440",
  };
  // The five lines after the seven wanted ones belong to the send file: the not-XML line, the
  // Priority line and three more of that row's checks, whose text is not compared. 7 + 5 = 12
  // lines in all.
  ASSERT_EQ(lines.size(), want.size() + 5) << r.out.toStdString();
  EXPECT_EQ(lines.mid(0, want.size()), want);
  // The send file is not well-formed: said first, then the checks of the row that could be read.
  const QString notXml = lines[want.size()];
  EXPECT_TRUE(notXml.startsWith(u"J1939_Send_Frames.xml: ")) << notXml.toStdString();
  EXPECT_TRUE(notXml.contains(u"is not a valid XML file")) << notXml.toStdString();
  EXPECT_EQ(lines[want.size() + 1], u"J1939_Send_Frames.xml, row 1: Error in row 1!! Priority must be between 0 and 7");
  // The count on stderr matches all 12 lines, so the not-XML line counts as a failure too.
  EXPECT_EQ(r.err.trimmed(), u"12 failures");
}

TEST(CliCheck, AProjectThatPassesExitsZero) {
  TempDir dir;
  // A project holding only the send file, with a valid row.
  writeFile(dir.file("J1939_Send_Frames.xml"),
            "<Transmit_J1939><row Priority=\"6\" DP=\"0\" PGN=\"61444\" SA=\"0\"/></Transmit_J1939>");
  const CheckRun r = check(dir.path());
  // It compiles, but the frame sends bytes that no subscription writes: a warning, exit 0.
  EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
  // The warning text is message 1173 filled with five numbers, prefixed with "warning: " and the
  // file and row.
  EXPECT_EQ(r.out, QStringLiteral("warning: J1939_Send_Frames.xml, row 1: ") +
                       T(1173).arg(1).arg(0).arg(7).arg(0).arg(7) + QStringLiteral("\n"));
  EXPECT_EQ(r.err.trimmed(), u"1 warning");
  // With --strict the same single warning makes the exit code 1.
  EXPECT_EQ(check(dir.path(), {QStringLiteral("--strict")}).exitCode, 1);

  // A subscription of Dimension 8 at Position 0 is added. The run below then prints no warning.
  writeFile(dir.file("MQTT_Set_Topic.xml"),
            "<MQTT_Set_Topic><MQTT_Publish/><MQTT_Subscribe><row Topic=\"s\" Retained=\"N\" QoS=\"0\" DataType=\"Int\" "
            "Dimension=\"8\" Position=\"0\" Mnemonic=\"\"/></MQTT_Subscribe></MQTT_Set_Topic>");
  writeFile(dir.file("ParGen.xml"), "<Par_Gen><NTP_Poll_Time>60</NTP_Poll_Time></Par_Gen>");
  const CheckRun clean = check(dir.path(), {QStringLiteral("--strict")});
  EXPECT_EQ(clean.exitCode, 0) << clean.out.toStdString();
  EXPECT_EQ(clean.out, u"All checks pass.\n");
  // A folder that does not exist is a wrong call (exit 2), not a failed check (exit 1).
  EXPECT_EQ(check(dir.file("no such folder")).exitCode, 2);
}

}  // namespace
