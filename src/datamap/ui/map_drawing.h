#pragma once
// The data map as a picture: the two arrays as strips of bytes with their rulers, the frames and
// topics as segments over the bytes they fill, read, write or take, and the troubled bytes in the
// warning colour. One drawing serves the window (any zoom) and the SVG file.
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "compiler/data_map.h"

class QPainter;

namespace kv {

class TextTable;

// Which bytes are in view: the byte at the left edge of the strips and the pixels per byte.
struct MapView {
  double firstByte = 0;
  double pxPerByte = 1;
};

class MapDrawing {
 public:
  // The lane names and hints are worded from `texts`, which must outlive the drawing.
  explicit MapDrawing(const TextTable& texts, DataMap map = {});
  const DataMap& map() const { return map_; }

  static constexpr double kLabelWidth = 128;  // the lane names, left of the strips
  static QColor warningColor();

  // The height of the whole picture.
  double height() const;
  // Paints into [0, width) x [0, height()).
  void paint(QPainter& p, double width, const MapView& view) const;
  // The segment (an index into map().segments) under `pos`, or -1.
  int segmentAt(QPointF pos, const MapView& view) const;
  // The segment's rectangle.
  QRectF segmentRect(int index, const MapView& view) const;
  // A segment's row in words, its bytes, its label and its warnings.
  QString tooltip(int index) const;
  // The lane's name ("Receive frames"...).
  static QString laneTitle(const TextTable& texts, MapLane lane);
  // True when the lane is too crowded at this zoom to draw segment by segment.
  bool dense(MapLane lane, const MapView& view) const;

 private:
  struct Band {
    double top, height;
  };
  Band laneBand(MapLane lane) const;
  Band stripBand(bool input) const;
  Band rulerBand(bool input) const;
  void paintRuler(QPainter& p, double width, const MapView& view, bool input) const;
  void paintStrip(QPainter& p, double width, const MapView& view, bool input) const;
  void paintLane(QPainter& p, double width, const MapView& view, MapLane lane) const;

  const TextTable* texts_;
  DataMap map_;
  std::vector<int> level_;  // per segment: its row inside the lane
  int levels_[kMapLaneCount] = {1, 1, 1, 1};
  double meanLength_[kMapLaneCount] = {0, 0, 0, 0};
  std::vector<uint16_t> cover_[kMapLaneCount];  // per lane and byte: how many segments cover it
  std::vector<bool> hot_[kMapLaneCount];        // per lane and byte: covered by a warned segment
};

// Writes the whole map (every byte in view) as an SVG picture; false with `error` set on failure.
bool writeMapSvg(const TextTable& texts, const DataMap& map, const QString& path, QString* error);

}  // namespace kv
