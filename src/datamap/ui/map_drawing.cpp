/*
 * Turns a DataMap into a picture that can be hit-tested. The constructor runs once per map and
 * stores, for each segment, its row inside its lane, plus per-lane row counts, mean segment
 * lengths and per-byte coverage and warning flags. The band methods chain into one another to lay
 * out the picture from top to bottom, so a change in one lane's row count shifts everything below
 * it. paint draws the names, then both strips with their rulers, then the lanes. segmentAt,
 * segmentRect and tooltip reuse the same layout for the window, and writeMapSvg renders every byte
 * at a fixed zoom into memory before it writes the file.
 */
#include "datamap/ui/map_drawing.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QSvgGenerator>

#include "common/atomicfile.h"
#include "common/ui/look.h"
#include "text/text_ids.h"
#include "text/texts.h"

namespace kv {

namespace {

// kTop is both the top and the bottom margin. kLevel is the height of one row of segments, and
// kArrayGap separates the publish lane from the subscribe lane.
constexpr double kTop = 6, kLevel = 18, kStrip = 22, kRuler = 18, kArrayGap = 26;
// A segment that finds no free row once this many exist is put in the last row, where it may
// overlap others.
constexpr int kMaxLevels = 4;      // overlapping segments stack up to this many rows
// For example, a mean of 8 bytes at 0.4 px per byte is 3.2 px, which is below 4, so the lane is
// drawn as a density band.
constexpr double kDenseWidth = 4;  // segments narrower than this on average: a density band

// Two shades per lane: [0] also gives the borders and the density columns, and segments alternate
// between [0] and [1] by odd or even row.
const QColor kLaneColors[kMapLaneCount][2] = {
    {QColor(0x4F, 0x8F, 0xD8), QColor(0x7F, 0xAF, 0xE8)},  // receive
    {QColor(0x3C, 0xA0, 0x6E), QColor(0x70, 0xC0, 0x96)},  // publish
    {QColor(0x8E, 0x6C, 0xC8), QColor(0xB2, 0x98, 0xDC)},  // subscribe
    {QColor(0xD0, 0x9A, 0x2C), QColor(0xE4, 0xBE, 0x70)},  // send
};

// The enum's value indexes every per-lane array here and kLaneColors.
int laneIndex(MapLane lane) { return int(lane); }

}  // namespace

QColor MapDrawing::warningColor() { return QColor(0xE0, 0x30, 0x30); }

// Any lane other than the first three gets the last title.
QString MapDrawing::laneTitle(const TextTable& texts, MapLane lane) {
  switch (lane) {
    case MapLane::Receive: return texts.at(1301);
    case MapLane::Publish: return texts.at(1303);
    case MapLane::Subscribe: return texts.at(1304);
    default: return texts.at(1306);
  }
}

MapDrawing::MapDrawing(const TextTable& texts, DataMap map) : texts_(&texts), map_(std::move(map)) {
  level_.assign(map_.segments.size(), 0);
  std::vector<double> total(kMapLaneCount, 0), count(kMapLaneCount, 0);
  for (int l = 0; l < kMapLaneCount; ++l) {
    cover_[l].assign(kMapArraySize, 0);
    hot_[l].assign(kMapArraySize, false);
  }
  // Levels: each segment goes to the first row whose last segment ends before it starts (the
  // segments of a lane by first byte); past the last row they share it.
  std::vector<size_t> order(map_.segments.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const MapSegment &x = map_.segments[a], &y = map_.segments[b];
    return x.lane != y.lane ? x.lane < y.lane : x.begin < y.begin;
  });
  // Per lane and row: the furthest end of any segment placed in that row.
  std::vector<uint64_t> rowEnd[kMapLaneCount];
  for (size_t i : order) {
    const MapSegment& s = map_.segments[i];
    const int l = laneIndex(s.lane);
    auto& ends = rowEnd[l];
    int level = -1;
    // First fit. With row ends {10, 4}, a segment starting at byte 6 skips row 0 (10 > 6) and
    // takes row 1.
    for (size_t r = 0; r < ends.size(); ++r)
      if (ends[r] <= s.begin) {
        level = int(r);
        break;
      }
    if (level < 0) {
      if (int(ends.size()) < kMaxLevels) {
        ends.push_back(0);
        level = int(ends.size()) - 1;
      } else {
        level = kMaxLevels - 1;
      }
    }
    // max rather than assignment, because the shared last row can receive a segment that ends
    // before one already in it.
    ends[size_t(level)] = std::max<uint64_t>(ends[size_t(level)], s.end());
    level_[i] = level;
    // levels_ starts at 1, so an empty lane still keeps one row of height.
    levels_[l] = std::max(levels_[l], level + 1);
    total[size_t(l)] += s.length;
    count[size_t(l)] += 1;
    // Coverage is clamped to the array, and the count stops at 65535 so the uint16_t does not
    // wrap.
    for (uint64_t b = s.begin; b < std::min<uint64_t>(s.end(), kMapArraySize); ++b) {
      if (cover_[l][size_t(b)] < 65535) ++cover_[l][size_t(b)];
      if (s.warned) hot_[l][size_t(b)] = true;
    }
  }
  // An empty lane gets mean 0, which makes dense() false for it.
  for (int l = 0; l < kMapLaneCount; ++l)
    meanLength_[l] = count[size_t(l)] > 0 ? total[size_t(l)] / count[size_t(l)] : 0;
}

// From the top: receive lane, input strip, its ruler, publish lane; a gap; subscribe lane, output
// strip, its ruler, send lane.
MapDrawing::Band MapDrawing::laneBand(MapLane lane) const {
  // Each band is placed below the one before it. With one row per lane: receive at 6, input strip
  // at 26, ruler at 48, publish at 66, subscribe at 110, output strip at 130, ruler at 152, send
  // at 170, and height() is 194.
  const double h = levels_[laneIndex(lane)] * kLevel;
  switch (lane) {
    case MapLane::Receive: return {kTop, h};
    case MapLane::Publish: {
      const Band r = rulerBand(true);
      return {r.top + r.height, h};
    }
    case MapLane::Subscribe: {
      const Band p = laneBand(MapLane::Publish);
      return {p.top + p.height + kArrayGap, h};
    }
    default: {
      const Band r = rulerBand(false);
      return {r.top + r.height, h};
    }
  }
}

MapDrawing::Band MapDrawing::stripBand(bool input) const {
  const Band above = laneBand(input ? MapLane::Receive : MapLane::Subscribe);
  return {above.top + above.height + 2, kStrip};
}

MapDrawing::Band MapDrawing::rulerBand(bool input) const {
  const Band s = stripBand(input);
  return {s.top + s.height, kRuler};
}

double MapDrawing::height() const {
  const Band b = laneBand(MapLane::Send);
  return b.top + b.height + kTop;
}

bool MapDrawing::dense(MapLane lane, const MapView& view) const {
  const int l = laneIndex(lane);
  // The zoom scales the mean length; a lane with no segments is never dense.
  return meanLength_[l] > 0 && meanLength_[l] * view.pxPerByte < kDenseWidth;
}

QRectF MapDrawing::segmentRect(int index, const MapView& view) const {
  const MapSegment& s = map_.segments[size_t(index)];
  const Band b = laneBand(s.lane);
  // The byte offset from the left edge of the view times the zoom gives x. The width is at least 1
  // px so that tiny segments stay visible and can be hit.
  const double x = kLabelWidth + (s.begin - view.firstByte) * view.pxPerByte;
  return QRectF(x, b.top + level_[size_t(index)] * kLevel + 1, std::max(1.0, s.length * view.pxPerByte), kLevel - 2);
}

int MapDrawing::segmentAt(QPointF pos, const MapView& view) const {
  if (pos.x() < kLabelWidth) return -1;
  int best = -1;
  for (size_t i = 0; i < map_.segments.size(); ++i) {
    const MapSegment& s = map_.segments[i];
    const Band b = laneBand(s.lane);
    if (pos.y() < b.top || pos.y() >= b.top + b.height) continue;
    // In a density band any segment over the byte will do; otherwise the exact rectangle.
    QRectF r = segmentRect(int(i), view);
    // A density band draws no rows, so the test uses the full height of the lane.
    if (dense(s.lane, view)) r = QRectF(r.left(), b.top, r.width(), b.height);
    if (r.contains(pos)) {
      // Where several segments match, the shortest wins.
      if (best < 0 || s.length < map_.segments[size_t(best)].length) best = int(i);  // the narrowest on top
    }
  }
  return best;
}

QString MapDrawing::tooltip(int index) const {
  const MapSegment& s = map_.segments[size_t(index)];
  QString text = laneTitle(*texts_, s.lane) + u'\n' +
                 texts_->at(Txt::RowBytesTo).arg(s.row).arg(s.begin).arg(int64_t(s.end()) - 1);
  if (!s.label.isEmpty()) text += u'\n' + s.label;
  // Each warning attached to the segment gets its own line after a warning sign.
  for (const ProjectIssue* w : map_.warningsOf(s)) text += QStringLiteral("\n\u26A0 ") + w->message;
  return text;
}

void MapDrawing::paintRuler(QPainter& p, double width, const MapView& view, bool input) const {
  const Band b = rulerBand(input);
  p.setPen(QColor(0x60, 0x60, 0x60));
  p.setFont(look::font(10));
  // Numbered ticks at least 60 pixels apart, small ticks between them.
  static const int steps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1440};
  int step = 1440;
  for (int s : steps)
    if (s * view.pxPerByte >= 60) {
      step = s;
      break;
    }
  const int minor = step >= 10 ? step / 5 : 1;
  const double first = std::max(0.0, std::floor(view.firstByte));
  // The last visible byte, plus one so that a partly shown tick is drawn, but never past the
  // array.
  const double last = std::min<double>(kMapArraySize, view.firstByte + (width - kLabelWidth) / view.pxPerByte + 1);
  // Starts at the visible first byte rounded down to a minor multiple, and skips ticks that would
  // fall under the labels.
  for (int byte = int(first) / minor * minor; byte <= int(last); byte += minor) {
    const double x = kLabelWidth + (byte - view.firstByte) * view.pxPerByte;
    if (x < kLabelWidth - 0.5) continue;
    const bool major = byte % step == 0;
    p.drawLine(QPointF(x, b.top), QPointF(x, b.top + (major ? 6 : 3)));
    if (major)
      p.drawText(QRectF(x + 2, b.top + 2, 60, b.height - 2), Qt::AlignLeft | Qt::AlignTop, QString::number(byte));
  }
}

void MapDrawing::paintStrip(QPainter& p, double width, const MapView& view, bool input) const {
  const Band b = stripBand(input);
  auto xOf = [&](double byte) { return kLabelWidth + (byte - view.firstByte) * view.pxPerByte; };
  // The strip covers only the array's own extent inside the visible area; nothing is drawn when
  // that extent is off screen.
  const double left = std::max(kLabelWidth, xOf(0)), right = std::min(width, xOf(kMapArraySize));
  if (right <= left) return;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE4, 0xE4, 0xE0));
  p.drawRect(QRectF(left, b.top, right - left, b.height));
  // The bytes in use: filled by the receive frames, taken by the send frames.
  const uint32_t used = input ? map_.inputFilled : map_.outputTaken;
  const double usedRight = std::min(right, xOf(std::min<uint32_t>(used, kMapArraySize)));
  if (usedRight > left) {
    p.setBrush(input ? QColor(0xC4, 0xDA, 0xF2) : QColor(0xF2, 0xE2, 0xC0));
    p.drawRect(QRectF(left, b.top, usedRight - left, b.height));
  }
  p.setBrush(warningColor());
  for (const MapSpan& sp : map_.spans) {
    if (sp.input != input) continue;
    const double x0 = std::max(left, xOf(sp.begin)), x1 = std::min(right, xOf(sp.end));
    // Warned spans are at least 1 px wide so that a single byte still shows at low zoom.
    if (x1 > x0) p.drawRect(QRectF(x0, b.top, std::max(1.0, x1 - x0), b.height));
  }
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(left, b.top, right - left, b.height));
}

void MapDrawing::paintLane(QPainter& p, double width, const MapView& view, MapLane lane) const {
  const int l = laneIndex(lane);
  const Band b = laneBand(lane);
  const QRectF clip(kLabelWidth, b.top, std::max(0.0, width - kLabelWidth), b.height);
  p.save();
  p.setClipRect(clip);
  if (dense(lane, view)) {
    // One column per byte, darker where more segments cover it, the warned ones in the warning colour.
    uint16_t most = 1;
    // most starts at 1 so the alpha never divides by zero. With c = 2 and most = 4, alpha is 0.35
    // + 0.65 × 0.5 = 0.675.
    for (uint16_t c : cover_[l]) most = std::max(most, c);
    const double from = std::max(0.0, std::floor(view.firstByte));
    const double to = std::min<double>(kMapArraySize, view.firstByte + clip.width() / view.pxPerByte + 1);
    p.setPen(Qt::NoPen);
    for (int byte = int(from); byte < int(to); ++byte) {
      const uint16_t c = cover_[l][size_t(byte)];
      if (c == 0) continue;
      QColor color = hot_[l][size_t(byte)] ? warningColor() : kLaneColors[l][0];
      color.setAlphaF(0.35 + 0.65 * double(c) / most);
      p.setBrush(color);
      p.drawRect(QRectF(kLabelWidth + (byte - view.firstByte) * view.pxPerByte, b.top + 1,
                        std::max(1.0, view.pxPerByte), b.height - 2));
    }
  } else {
    p.setFont(look::font(10));
    const QFontMetricsF fm(p.font());
    for (size_t i = 0; i < map_.segments.size(); ++i) {
      const MapSegment& s = map_.segments[i];
      if (s.lane != lane) continue;
      const QRectF r = segmentRect(int(i), view);
      // Segments entirely outside the clip are skipped.
      if (r.right() < clip.left() || r.left() > clip.right()) continue;
      p.setPen(s.warned ? warningColor().darker(150) : kLaneColors[l][0].darker(140));
      p.setBrush(s.warned ? warningColor() : kLaneColors[l][s.row % 2]);
      p.drawRect(r);
      const QString text =
          fm.elidedText(s.label.isEmpty() ? QString::number(s.row) : s.label, Qt::ElideRight, r.width() - 4);
      // The label is drawn only when the rectangle is wider than 14 px and the elided text is not
      // empty.
      if (r.width() > 14 && !text.isEmpty()) {
        p.setPen(Qt::white);
        p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
      }
    }
  }
  // Removes the lane's clip before the next lane is painted.
  p.restore();
}

void MapDrawing::paint(QPainter& p, double width, const MapView& view) const {
  p.fillRect(QRectF(0, 0, width, height()), Qt::white);
  // The names of the lanes and strips, left of the picture.
  p.setFont(look::font(11));
  p.setPen(QColor(0x40, 0x40, 0x40));
  auto name = [&](double top, double h, const QString& text, bool bold = false) {
    p.setFont(look::font(11, bold));
    p.drawText(QRectF(4, top, kLabelWidth - 8, h), Qt::AlignVCenter | Qt::AlignLeft, text);
  };
  for (MapLane lane : {MapLane::Receive, MapLane::Publish, MapLane::Subscribe, MapLane::Send}) {
    const Band b = laneBand(lane);
    // Each lane name is centred on the lane's first row, not on its whole band.
    name(b.top, kLevel, laneTitle(*texts_, lane));
  }
  name(stripBand(true).top, kStrip, texts_->at(1302), true);
  name(stripBand(false).top, kStrip, texts_->at(1305), true);
  // Strips and rulers are painted before the lanes.
  for (bool input : {true, false}) {
    paintStrip(p, width, view, input);
    paintRuler(p, width, view, input);
  }
  for (MapLane lane : {MapLane::Receive, MapLane::Publish, MapLane::Subscribe, MapLane::Send})
    paintLane(p, width, view, lane);
}

bool writeMapSvg(const TextTable& texts, const DataMap& map, const QString& path, QString* error) {
  const MapDrawing drawing(texts, map);
  // Every byte twelve pixels wide: the picture is meant to be zoomed, and most labels fit then.
  MapView view;
  view.pxPerByte = 12;
  // The width is the label column plus every byte of the array plus an 8 px margin on the right.
  const double width = MapDrawing::kLabelWidth + kMapArraySize * view.pxPerByte + 8;
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(QSize(int(width), int(std::ceil(drawing.height()))));
  svg.setViewBox(QRectF(0, 0, width, drawing.height()));
  svg.setTitle(texts.at(Txt::DataMap));
  QPainter p;
  // The target file is not touched when painting cannot start.
  if (!p.begin(&svg)) {
    if (error) *error = QStringLiteral("cannot draw the map");
    return false;
  }
  drawing.paint(p, width, view);
  p.end();
  // The picture is complete before it replaces the file.
  return writeFileAtomic(path, buffer.data(), error);
}

}  // namespace kv
