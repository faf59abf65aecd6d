// The data map: segments, warning spans and warnings of small projects, and its JSON and text.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "compiler/data_map.h"
#include "project_fixture.h"
#include "text/texts.h"

using namespace kv;
using namespace kv::test;

namespace {

// A publication that reads dimension bytes of the input array starting at position.
Attrs pubRow(const char* topic, int position, int dimension) {
  return {{"Topic", topic},
          {"Retained", "N"},
          {"QoS", "0"},
          {"DataType", "Int"},
          {"Dimension", QString::number(dimension)},
          {"Position", QString::number(position)},
          {"Mnemonic", ""}};
}
// A subscription that writes dimension bytes of the output array starting at position.
Attrs subRow(const char* topic, int position, int dimension) {
  return {{"Topic", topic},
          {"QoS", "0"},
          {"DataType", "Int"},
          {"Dimension", QString::number(dimension)},
          {"Position", QString::number(position)}};
}
// A receive frame of 8 bytes needs no transport protocol keys; any other size is given as a
// transport protocol frame of that many bytes.
Attrs rxRow(int pgn, int sa, int bytes, const char* mnemonic = "") {
  Attrs a{{"DP", "0"}, {"PGN", QString::number(pgn)}, {"SA", QString::number(sa)}, {"Mnemonic", mnemonic}};
  if (bytes != 8) {
    a.push_back({"TP", "Y"});
    a.push_back({"TP_Start", "0"});
    a.push_back({"TP_NByte", QString::number(bytes)});
  }
  return a;
}
// A send frame that takes bytes bytes of the output array.
Attrs txRow(int pgn, int bytes, const char* mnemonic = "") {
  return {{"Priority", "6"},
          {"DP", "0"},
          {"PGN", QString::number(pgn)},
          {"SA", "0"},
          {"TP_NByte", QString::number(bytes)},
          {"Mnemonic", mnemonic}};
}

// "publish 3 [6,10) !" : lane, row, bytes, and whether a warning names the row.
std::vector<std::string> describe(const DataMap& m) {
  // Segments come first, in the map's order, then the spans.
  std::vector<std::string> out;
  for (const MapSegment& s : m.segments)
    out.push_back(QStringLiteral("%1 %2 [%3,%4)%5")
                      .arg(QLatin1String(laneName(s.lane)))
                      .arg(s.row)
                      .arg(s.begin)
                      .arg(s.end())
                      .arg(QLatin1String(s.warned ? " !" : ""))
                      .toStdString());
  for (const MapSpan& sp : m.spans)
    out.push_back(QStringLiteral("%1 %2 [%3,%4)")
                      .arg(QLatin1String(sp.input ? "in" : "out"), QLatin1String(troubleName(sp.trouble)))
                      .arg(sp.begin)
                      .arg(sp.end)
                      .toStdString());
  return out;
}

struct MapCase {
  const char* name;
  std::vector<Attrs> rx, pub, sub, tx;
  std::vector<std::string> want;
  size_t warnings;
};

// Each MapCase is a separate test, named after its name field.
class DataMapCases : public ::testing::TestWithParam<MapCase> {};

TEST_P(DataMapCases, SegmentsSpansAndWarnings) {
  // The text table is built only once for all tests, because warnings and texts use it.
  if (textTable().size() == 0) textTable().build();
  const MapCase& k = GetParam();
  ProjectFolder p;
  p.parGen({{"NTP_Poll_Time", "60"}});
  p.receive(k.rx);
  p.topics(k.pub, k.sub);
  p.send(k.tx);
  ConfigurationCompiler c = compiled(p);
  const DataMap m = buildDataMap(c);
  // Receive frames are laid out one after another: 8 bytes, then 16, give [0,8) and [8,24).
  EXPECT_EQ(describe(m), k.want);
  // The warnings are those of the project check, every one of them.
  EXPECT_EQ(m.warnings.size(), projectWarnings(c).size());
  EXPECT_EQ(m.warnings.size(), k.warnings);
}

// Case 2: "half" reads [6,10) but only [0,8) is filled. "far" reads up to 1444, and its unfilled
// span stops at 1440, the end of the input array. Case 3: "b" writes inside "a", and the 24 bytes
// the send frames take are written only in [0,8) and [20,22).
INSTANTIATE_TEST_SUITE_P(Projects, DataMapCases,
                         ::testing::Values(
                             // Frames fill 0..23, topics read inside it, subscriptions write all the send frame takes.
                             MapCase{"Clean",
                                     {rxRow(61444, 0, 8), rxRow(65226, 3, 16)},
                                     {pubRow("rpm", 3, 2), pubRow("dm1", 8, 8)},
                                     {subRow("a", 0, 4), subRow("b", 4, 4)},
                                     {txRow(61184, 8)},
                                     {"receive 1 [0,8)", "receive 2 [8,24)", "publish 1 [3,5)", "publish 2 [8,16)",
                                      "subscribe 1 [0,4)", "subscribe 2 [4,8)", "send 1 [0,8)"},
                                     0},
                             // A topic reading past the filled bytes and one past the array's end.
                             MapCase{"ReadsUnfilled",
                                     {rxRow(61444, 0, 8)},
                                     {pubRow("ok", 0, 8), pubRow("half", 6, 4), pubRow("far", 1436, 8)},
                                     {},
                                     {},
                                     {"receive 1 [0,8)", "publish 1 [0,8)", "publish 2 [6,10) !",
                                      "publish 3 [1436,1444) !", "in unfilled [8,10)", "in unfilled [1436,1440)"},
                                     2},
                             // Two subscriptions writing the same bytes; a send frame taking bytes nobody writes.
                             MapCase{"OverlapAndGap",
                                     {},
                                     {},
                                     {subRow("a", 0, 8), subRow("b", 4, 4), subRow("c", 20, 2)},
                                     {txRow(61184, 8), txRow(61185, 16)},
                                     {"subscribe 1 [0,8)", "subscribe 2 [4,8) !", "subscribe 3 [20,22)", "send 1 [0,8)",
                                      "send 2 [8,24) !", "out overlap [4,8)", "out unwritten [8,20)",
                                      "out unwritten [22,24)"},
                                     2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame label is PGN, SA and, when present, the mnemonic; a topic's label is its topic text.
TEST(DataMap, LabelsNameTheFrameAndTheTopic) {
  ProjectFolder p;
  p.parGen({{"NTP_Poll_Time", "60"}});
  p.receive({rxRow(61444, 17, 8, "EEC1")});
  p.topics({pubRow("truck/rpm", 0, 2)}, {});
  p.send({txRow(61184, 8)});
  const DataMap m = buildDataMap(compiled(p));
  ASSERT_EQ(m.segments.size(), 3u);
  EXPECT_EQ(m.segments[0].label, u"PGN 61444 SA 17 EEC1");
  EXPECT_EQ(m.segments[1].label, u"truck/rpm");
  EXPECT_EQ(m.segments[2].label, u"PGN 61184 SA 0");
}

// Without ParGen.xml, positions is false and only the receive frames get segments.
TEST(DataMap, WithoutParameterFileTheTopicsHaveNoPlaces) {
  ProjectFolder p;
  p.receive({rxRow(61444, 0, 8)});
  p.topics({pubRow("rpm", 0, 2)}, {subRow("a", 0, 4)});
  const DataMap m = buildDataMap(compiled(p));
  EXPECT_FALSE(m.positions);
  EXPECT_EQ(describe(m), std::vector<std::string>{"receive 1 [0,8)"});
}

TEST(DataMap, JsonHoldsArraysSegmentsSpansAndWarnings) {
  if (textTable().size() == 0) textTable().build();
  ProjectFolder p;
  p.parGen({{"NTP_Poll_Time", "60"}});
  p.receive({rxRow(61444, 0, 8, "EEC1")});
  p.topics({pubRow("half", 6, 4)}, {subRow("a", 0, 8), subRow("b", 4, 4)});
  p.send({txRow(61184, 16)});
  // The three warnings come from the publication reading the unfilled [8,10), the overlapping
  // subscriptions, and the send frame taking [8,16), which nobody writes.
  const DataMap m = buildDataMap(compiled(p));
  QJsonParseError err;
  const QJsonObject root = QJsonDocument::fromJson(dataMapJson(m), &err).object();
  ASSERT_EQ(err.error, QJsonParseError::NoError);
  const QJsonObject in = root["input"].toObject(), out = root["output"].toObject();
  // 1440 bytes make up the input array.
  EXPECT_EQ(in["size"].toInt(), 1440);
  EXPECT_EQ(in["filled"].toInt(), 8);
  EXPECT_EQ(out["taken"].toInt(), 16);
  const QJsonObject rx = in["writers"].toArray().at(0).toObject();
  EXPECT_EQ(rx["label"].toString(), u"PGN 61444 SA 0 EEC1");
  EXPECT_EQ(rx["length"].toInt(), 8);
  const QJsonObject reader = in["readers"].toArray().at(0).toObject();
  EXPECT_EQ(reader["begin"].toInt(), 6);
  EXPECT_TRUE(reader["warning"].toBool());
  EXPECT_EQ(out["writers"].toArray().size(), 2);
  EXPECT_EQ(out["readers"].toArray().size(), 1);
  const QJsonArray spans = out["spans"].toArray();
  ASSERT_EQ(spans.size(), 2);
  EXPECT_EQ(spans[0].toObject()["kind"].toString(), u"overlap");
  EXPECT_EQ(spans[1].toObject()["kind"].toString(), u"unwritten");
  EXPECT_EQ(spans[1].toObject()["begin"].toInt(), 8);
  EXPECT_EQ(spans[1].toObject()["end"].toInt(), 16);
  // Each warning keeps its file and the row it names, so a reader can find the segment.
  const QJsonArray warnings = root["warnings"].toArray();
  ASSERT_EQ(warnings.size(), 3);
  QStringList lanes;
  for (const QJsonValue& w : warnings) {
    // Each warning is reduced to its lane and row, to be compared without regard to order.
    lanes << w["lane"].toString() + u' ' + QString::number(w["row"].toInt());
    EXPECT_FALSE(w["message"].toString().isEmpty());
  }
  // The order of the warnings is not checked, so the list is sorted before comparing.
  lanes.sort();
  EXPECT_EQ(lanes, (QStringList{"publish 1", "send 1", "subscribe 2"}));
}

TEST(DataMap, TextHasOneLinePerSegment) {
  if (textTable().size() == 0) textTable().build();
  ProjectFolder p;
  p.parGen({{"NTP_Poll_Time", "60"}});
  p.receive({rxRow(61444, 0, 8, "EEC1")});
  p.topics({pubRow("half", 6, 4)}, {});
  // Empty lines are dropped when the text is split, and bytes are given as inclusive ranges: [0,8)
  // is written "0 to 7".
  const QStringList lines = dataMapText(buildDataMap(compiled(p))).split(u'\n', Qt::SkipEmptyParts);
  EXPECT_TRUE(lines.contains(u"input receive row 1, bytes 0 to 7: PGN 61444 SA 0 EEC1"));
  EXPECT_TRUE(lines.contains(u"input publish row 1, bytes 6 to 9: half (warning)"));
  EXPECT_TRUE(lines.contains(u"input bytes 8 to 9: unfilled"));
  // The warning line is built from the same text table entries as the compiler's warning, with row
  // 1, bytes 6 to 9 and 8 bytes filled.
  EXPECT_TRUE(lines.contains(QStringLiteral("warning: ") + T(1171).arg(T(733)).arg(1).arg(6).arg(9).arg(8)));
}

TEST(DataMap, AProjectThatDoesNotCompileGivesTheCompilersReason) {
  ProjectFolder p;
  // The receive file is cut off inside its first row, so it is not valid XML.
  writeFile(p.file("J1939_Rec_Frames.xml"), "<Receive_J1939><row DP=\"0\"");
  QString error;
  // mapProject must fail and pass on the compiler's reason as the error.
  EXPECT_FALSE(mapProject(ProjectFiles::inFolder(p.path()), textTable(), &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
