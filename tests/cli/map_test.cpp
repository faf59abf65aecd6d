// kolvane-cli map: the data map as text, JSON and an SVG picture; the exit codes.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "support/test_support.h"

using namespace kv::test;

namespace {

struct MapRun {
  int exitCode;
  QByteArray out;
  QString err;
};

// Runs the map command with the given arguments after it and gathers the exit code, the raw
// standard output and the standard error as text.
MapRun runMap(const QStringList& args) {
  QProcess p;
  // As from a terminal without a screen: the command must not need one.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Removing both variables means the command can only succeed if it draws the SVG without a
  // display connection, as it would over a plain terminal.
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.remove(QStringLiteral("DISPLAY"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(KOLVANE_CLI), QStringList{QStringLiteral("map")} + args);
  // EXPECT rather than ASSERT, so a run that outlasts the 30 seconds still returns whatever it
  // wrote and the checks below report it.
  EXPECT_TRUE(p.waitForFinished(30000));
  return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

// Publish row 1 reads bytes 3 to 4 (Dimension 2 at Position 3) and row 2 reads bytes 6 to 9. The
// receive row fills only 0 to 7, so bytes 8 to 9 of row 2 are unfilled. The subscribe row writes 0
// to 3, but the send row reads 0 to 7, so bytes 4 to 7 are unwritten. That makes two warnings.
void writeProject(const TempDir& dir) {
  writeFile(dir.file("ParGen.xml"), "<Par_Gen><NTP_Poll_Time>60</NTP_Poll_Time></Par_Gen>");
  writeFile(
      dir.file("MQTT_Set_Topic.xml"),
      "<MQTT_Set_Topic><MQTT_Publish>"
      "<row Topic=\"truck/rpm\" Retained=\"N\" QoS=\"0\" DataType=\"Int\" Dimension=\"2\" Position=\"3\" "
      "Mnemonic=\"\"/>"
      "<row Topic=\"truck/late\" Retained=\"N\" QoS=\"0\" DataType=\"Int\" Dimension=\"4\" Position=\"6\" "
      "Mnemonic=\"\"/>"
      "</MQTT_Publish><MQTT_Subscribe>"
      "<row Topic=\"cmd/a\" Retained=\"N\" QoS=\"0\" DataType=\"Int\" Dimension=\"4\" Position=\"0\" Mnemonic=\"\"/>"
      "</MQTT_Subscribe></MQTT_Set_Topic>");
  writeFile(dir.file("J1939_Rec_Frames.xml"),
            "<Receive_J1939><row DP=\"0\" PGN=\"61444\" SA=\"0\" Mnemonic=\"EEC1\"/></Receive_J1939>");
  writeFile(dir.file("J1939_Send_Frames.xml"),
            "<Transmit_J1939><row Priority=\"6\" DP=\"0\" PGN=\"61184\" SA=\"0\" Mnemonic=\"PROP\"/></Transmit_J1939>");
}

TEST(CliMap, TextJsonAndSvg) {
  TempDir dir;
  writeProject(dir);

  const MapRun text = runMap({dir.path()});
  ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
  // Empty lines are dropped so a trailing newline does not count as a line.
  const QStringList lines = QString::fromUtf8(text.out).split(u'\n', Qt::SkipEmptyParts);
  for (const char* want :
       {"input receive row 1, bytes 0 to 7: PGN 61444 SA 0 EEC1", "input publish row 1, bytes 3 to 4: truck/rpm",
        "input publish row 2, bytes 6 to 9: truck/late (warning)", "output subscribe row 1, bytes 0 to 3: cmd/a",
        "output send row 1, bytes 0 to 7: PGN 61184 SA 0 PROP (warning)", "input bytes 8 to 9: unfilled",
        "output bytes 4 to 7: unwritten"})
    EXPECT_TRUE(lines.contains(QLatin1String(want))) << want << "\n" << text.out.toStdString();
  // Besides the "(warning)" marks on the two rows, each problem also gets its own line containing
  // "warning: "; there must be exactly two such lines.
  EXPECT_EQ(lines.filter(QStringLiteral("warning: ")).size(), 2) << text.out.toStdString();

  const MapRun json = runMap({dir.path(), QStringLiteral("--json")});
  ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
  const QJsonObject root = QJsonDocument::fromJson(json.out).object();
  // On the input side the readers are the two publish rows. On the output side, the first reader
  // is the send row, labelled with its PGN, SA and mnemonic.
  EXPECT_EQ(root["input"].toObject()["readers"].toArray().size(), 2);
  EXPECT_EQ(root["output"].toObject()["readers"].toArray()[0].toObject()["label"].toString(), u"PGN 61184 SA 0 PROP");
  EXPECT_EQ(root["warnings"].toArray().size(), 2);

  // The picture: well-formed SVG with a rectangle per segment at least and every label.
  const QString svg = dir.file("out/map.svg");
  // The folder is made first, so the run cannot fail just because the target directory is missing.
  QDir().mkpath(dir.file("out"));
  const MapRun picture = runMap({dir.path(), QStringLiteral("--svg"), svg});
  ASSERT_EQ(picture.exitCode, 0) << picture.err.toStdString();
  // With --svg the picture goes only to the file, and nothing is printed.
  EXPECT_TRUE(picture.out.isEmpty());
  QFile f(svg);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&f);
  int shapes = 0;
  QString texts;
  bool sawSvg = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == u"svg") sawSvg = true;
    if (xml.name() == u"rect" || xml.name() == u"path" || xml.name() == u"polygon") ++shapes;
    // IncludeChildElements also collects text held in nested elements inside a text element.
    if (xml.name() == u"text") texts += xml.readElementText(QXmlStreamReader::IncludeChildElements) + u'\n';
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_TRUE(sawSvg);
  EXPECT_GE(shapes, 5);
  // Labels that do not fit their segment end in an ellipsis; these fit at least in part.
  for (const char* label : {"PGN 61444", "cmd/a", "PGN 61184", "Input array", "Send frames"})
    EXPECT_TRUE(texts.contains(QLatin1String(label))) << label;
}

TEST(CliMap, WrongCallsAndProjectsThatDoNotCompile) {
  TempDir dir;
  // Exit 2 is for calls that are wrong in themselves: no arguments, --svg with no file after it,
  // or a folder that does not exist.
  EXPECT_EQ(runMap({}).exitCode, 2);
  EXPECT_EQ(runMap({dir.path(), QStringLiteral("--svg")}).exitCode, 2);
  EXPECT_EQ(runMap({dir.file("nothing-here")}).exitCode, 2);
  // A receive file cut off in the middle of a row, so the project cannot be read.
  writeFile(dir.file("J1939_Rec_Frames.xml"), "<Receive_J1939><row DP=\"0\"");
  const MapRun broken = runMap({dir.path(), QStringLiteral("--svg"), dir.file("map.svg")});
  // Exit 1 marks a project that fails to compile; the error must name the file that broke.
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_TRUE(broken.err.contains(u"error: ") && broken.err.contains(u"J1939_Rec_Frames.xml"))
      << broken.err.toStdString();
  // A failed run leaves no partial picture behind.
  EXPECT_FALSE(QFile::exists(dir.file("map.svg")));
}

}  // namespace
