// The data map window: hovering names the row under the mouse, a double click asks for that row,
// the wheel zooms around the mouse, crowded lanes become a band; and the SVG picture.
#include <QListWidget>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>

#include "datamap/ui/map_window.h"
#include "text/texts.h"
#include "support/test_support.h"

using namespace kv;
using namespace kv::test;

namespace {

// A project: two receive frames, three publish topics (one reading unfilled bytes), two
// overlapping subscriptions and a send frame.
void writeProject(const TempDir& dir, int extraTopics = 0) {
  writeFile(dir.file("ParGen.xml"), "<Par_Gen><NTP_Poll_Time>60</NTP_Poll_Time></Par_Gen>");
  QByteArray pub;
  auto pubRow = [&](const QByteArray& topic, int position, int dimension) {
    pub += "<row Topic=\"" + topic + "\" Retained=\"N\" QoS=\"0\" DataType=\"Int\" Dimension=\"" +
           QByteArray::number(dimension) + "\" Position=\"" + QByteArray::number(position) + "\" Mnemonic=\"\"/>";
  };
  pubRow("rpm", 0, 2);
  pubRow("speed", 8, 8);
  pubRow("late", 20, 8);
  for (int i = 0; i < extraTopics; ++i) pubRow("t" + QByteArray::number(i), i % 24, 1);
  writeFile(
      dir.file("MQTT_Set_Topic.xml"),
      "<MQTT_Set_Topic><MQTT_Publish>" + pub +
          "</MQTT_Publish><MQTT_Subscribe>"
          "<row Topic=\"a\" Retained=\"N\" QoS=\"0\" DataType=\"Int\" Dimension=\"8\" Position=\"0\" Mnemonic=\"\"/>"
          "<row Topic=\"b\" Retained=\"N\" QoS=\"0\" DataType=\"Int\" Dimension=\"4\" Position=\"4\" Mnemonic=\"\"/>"
          "</MQTT_Subscribe></MQTT_Set_Topic>");
  writeFile(dir.file("J1939_Rec_Frames.xml"),
            "<Receive_J1939><row DP=\"0\" PGN=\"61444\" SA=\"0\" Mnemonic=\"EEC1\"/>"
            "<row DP=\"0\" PGN=\"65262\" SA=\"0\" TP=\"Y\" TP_Start=\"0\" TP_NByte=\"16\" "
            "Mnemonic=\"ET1\"/></Receive_J1939>");
  writeFile(dir.file("J1939_Send_Frames.xml"),
            "<Transmit_J1939><row Priority=\"6\" DP=\"0\" PGN=\"61184\" SA=\"0\" Mnemonic=\"PROP\"/></Transmit_J1939>");
}

int segmentIndex(const MapCanvas& map, MapLane lane, int row) {
  const auto& segs = map.drawing().map().segments;
  for (size_t i = 0; i < segs.size(); ++i)
    if (segs[i].lane == lane && segs[i].row == row) return int(i);
  return -1;
}

class MapWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (textTable().size() == 0) textTable().build();
  }
  TempDir dir;
};

TEST_F(MapWindowTest, HoverNamesTheRowAndDoubleClickAsksForIt) {
  writeProject(dir);
  TFDataMap w(textTable());
  w.resize(1000, 620);
  w.showProject(dir.path());
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  MapCanvas* map = w.Map;
  // Close enough that every segment is drawn on its own.
  map->zoomAt(MapDrawing::kLabelWidth, 20);
  ASSERT_FALSE(map->drawing().dense(MapLane::Publish, map->view()));
  QSignalSpy opened(&w, &TFDataMap::openRow);

  const struct {
    MapLane lane;
    int row;
  } cases[] = {
      {MapLane::Receive, 2}, {MapLane::Publish, 2}, {MapLane::Publish, 3}, {MapLane::Subscribe, 2}, {MapLane::Send, 1}};
  for (const auto& c : cases) {
    const int i = segmentIndex(*map, c.lane, c.row);
    ASSERT_GE(i, 0);
    const QPoint at = map->drawing().segmentRect(i, map->view()).center().toPoint();
    ASSERT_TRUE(map->rect().contains(at));
    QTest::mouseMove(map, at);
    EXPECT_EQ(map->hovered(), i) << laneName(c.lane) << " " << c.row;
    const QString tip = map->toolTipAt(at);
    EXPECT_TRUE(tip.contains(MapDrawing::laneTitle(textTable(), c.lane))) << tip.toStdString();
    const MapSegment& seg = map->drawing().map().segments[size_t(i)];
    EXPECT_TRUE(tip.contains(T(1307).arg(c.row).arg(seg.begin).arg(seg.end() - 1))) << tip.toStdString();
    QTest::mouseDClick(map, Qt::LeftButton, {}, at);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].value<MapLane>(), c.lane);
    EXPECT_EQ(opened[0][1].toInt(), c.row);
    opened.clear();
  }
  // A segment under a warning says it in its hint; the receive frames name PGN and mnemonic.
  EXPECT_TRUE(map->drawing()
                  .tooltip(segmentIndex(*map, MapLane::Publish, 3))
                  .contains(T(1171).arg(T(733)).arg(3).arg(20).arg(27).arg(24)));
  EXPECT_TRUE(map->drawing().tooltip(segmentIndex(*map, MapLane::Receive, 1)).contains("PGN 61444 SA 0 EEC1"));
  // The warnings list: every warning, in the warning colour.
  ASSERT_EQ(w.LB_Warnings->count(), int(map->drawing().map().warnings.size()));
  ASSERT_GT(w.LB_Warnings->count(), 0);
  EXPECT_EQ(w.LB_Warnings->item(0)->foreground().color(), MapDrawing::warningColor());
  // Nothing under the mouse: no row.
  QTest::mouseMove(map, QPoint(5, 5));
  EXPECT_EQ(map->hovered(), -1);
}

TEST_F(MapWindowTest, WheelZoomsAroundTheMouseAndDragScrolls) {
  writeProject(dir);
  TFDataMap w(textTable());
  w.resize(1000, 620);
  w.showProject(dir.path());
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  MapCanvas* map = w.Map;
  const double fit = map->view().pxPerByte;
  EXPECT_NEAR(fit * kMapArraySize, map->width() - MapDrawing::kLabelWidth - 8, 1.0);
  const QPointF at(MapDrawing::kLabelWidth + 300, 40);
  const double byteAt = map->view().firstByte + (at.x() - MapDrawing::kLabelWidth) / map->view().pxPerByte;
  for (int i = 0; i < 4; ++i) {
    QWheelEvent wheel(at, map->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(map, &wheel);
  }
  EXPECT_NEAR(map->view().pxPerByte, fit * std::pow(1.25, 4), 1e-6);
  EXPECT_NEAR(map->view().firstByte + (at.x() - MapDrawing::kLabelWidth) / map->view().pxPerByte, byteAt, 1e-6);
  // Zooming out further than the whole array is not possible.
  map->zoomAt(at.x(), 1e-6);
  EXPECT_DOUBLE_EQ(map->view().pxPerByte, fit);
  EXPECT_DOUBLE_EQ(map->view().firstByte, 0);
  // Dragging to the left moves later bytes into view, never past the array's end.
  map->zoomAt(at.x(), 10);
  const double before = map->view().firstByte;
  QTest::mousePress(map, Qt::LeftButton, {}, at.toPoint());
  QTest::mouseMove(map, (at - QPointF(200, 0)).toPoint());
  QTest::mouseRelease(map, Qt::LeftButton, {}, (at - QPointF(200, 0)).toPoint());
  EXPECT_NEAR(map->view().firstByte, before + 200 / map->view().pxPerByte, 1e-6);
  map->scrollTo(1e9);
  EXPECT_NEAR(map->view().firstByte + (map->width() - MapDrawing::kLabelWidth - 8) / map->view().pxPerByte,
              kMapArraySize, 1e-6);
  EXPECT_EQ(map->scrollBar()->value(), map->scrollBar()->maximum());
}

TEST_F(MapWindowTest, ACrowdedLaneIsABandUntilZoomedIn) {
  writeProject(dir, 1000);
  TFDataMap w(textTable());
  w.resize(1000, 620);
  w.showProject(dir.path());
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  MapCanvas* map = w.Map;
  EXPECT_TRUE(map->drawing().dense(MapLane::Publish, map->view()));
  EXPECT_FALSE(map->drawing().dense(MapLane::Receive, map->view()));
  // In the band, pointing at a byte finds a topic that reads it.
  const int late = segmentIndex(*map, MapLane::Publish, 3);
  const QRectF r = map->drawing().segmentRect(late, map->view());
  const int found = map->drawing().segmentAt(QPointF(r.center().x(), r.top() + 1), map->view());
  ASSERT_GE(found, 0);
  const MapSegment& s = map->drawing().map().segments[size_t(found)];
  EXPECT_EQ(s.lane, MapLane::Publish);
  const double byte = (r.center().x() - MapDrawing::kLabelWidth) / map->view().pxPerByte;
  EXPECT_LE(s.begin, byte + 1 / map->view().pxPerByte);
  // At this zoom a pixel holds more than a byte: the topic found lies within a pixel of it.
  EXPECT_GE(s.end() + 1 / map->view().pxPerByte, byte);
  map->zoomAt(MapDrawing::kLabelWidth, 48);
  EXPECT_FALSE(map->drawing().dense(MapLane::Publish, map->view()));
}

TEST_F(MapWindowTest, AProjectThatDoesNotCompileSaysWhy) {
  writeFile(dir.file("J1939_Rec_Frames.xml"), "<Receive_J1939><row DP=\"0\"");
  TFDataMap w(textTable());
  w.showProject(dir.path());
  EXPECT_TRUE(w.Map->drawing().map().segments.empty());
  ASSERT_EQ(w.LB_Warnings->count(), 1);
  EXPECT_TRUE(w.LB_Warnings->item(0)->text().startsWith(T(1308).arg(QString())))
      << w.LB_Warnings->item(0)->text().toStdString();
}

TEST_F(MapWindowTest, SvgPictureHoldsEverySegment) {
  writeProject(dir);
  QString error;
  const std::optional<DataMap> map = mapProject(ProjectFiles::inFolder(dir.path()), textTable(), &error);
  ASSERT_TRUE(map) << error.toStdString();
  QTemporaryDir out;
  const QString file = out.filePath("map.svg");
  ASSERT_TRUE(writeMapSvg(textTable(), *map, file, &error)) << error.toStdString();
  QSvgRenderer renderer(file);
  EXPECT_TRUE(renderer.isValid());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString svg = QString::fromUtf8(f.readAll());
  // The frames' labels (in part where they do not fit), and the warning colour.
  for (const char* label : {"PGN 61444", "PGN 65262 SA 0 ET1", "PGN 61184"}) EXPECT_TRUE(svg.contains(label)) << label;
  EXPECT_TRUE(svg.contains(MapDrawing::warningColor().name(), Qt::CaseInsensitive));
  for (int text : {1301, 1302, 1303, 1304, 1305, 1306}) EXPECT_TRUE(svg.contains(T(text))) << text;
  // A folder that cannot be written: a message, not a half file.
  EXPECT_FALSE(writeMapSvg(textTable(), *map, out.filePath("missing/map.svg"), &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
