/*
 * Shows a zoomable, scrollable picture of a DataMap and, under it, the project's warnings.
 * MapCanvas keeps a MapView, which holds the byte at the left edge and the pixels per byte. It
 * clamps that view after every zoom, scroll or resize and mirrors it into a horizontal scroll bar
 * counted in thousandths of a byte. Painting, hit tests and tooltips all go through MapDrawing
 * with that view. TFDataMap compiles a project, hands the map to the canvas, and lists the compile
 * error or the map's warnings. Double clicks on a segment or on a warning that names a row both
 * end in openRow.
 */
#include "datamap/ui/map_window.h"

#include <algorithm>
#include <cmath>

#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/ui/look.h"
#include "project/project_files.h"
#include "text/text_ids.h"
#include "text/texts.h"

namespace kv {

namespace {
// The upper bound is taken as max(minScale, kMaxScale), so a strip wide enough to fit the array
// above 48 pixels per byte still gives std::clamp a valid range.
constexpr double kMaxScale = 48;  // pixels per byte at the closest
// Scroll bar values are ints while firstByte is fractional: firstByte 12.5 becomes bar value
// 12500.
constexpr int kBarSteps = 1000;   // scroll bar units per byte
}  // namespace

// ---------------------------------------------------------------------------------------------
// The picture

MapCanvas::MapCanvas(const TextTable& texts, QWidget* parent) : QWidget(parent), texts_(texts), drawing_(texts) {
  setObjectName(QStringLiteral("Map"));
  setMouseTracking(true);
  // paintEvent fills the whole rectangle white first, so Qt need not erase the background.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::OpenHandCursor);
  bar_ = new QScrollBar(Qt::Horizontal, this);
  bar_->setObjectName(QStringLiteral("SB_Map"));
  connect(bar_, &QScrollBar::valueChanged, this, [this](int v) {
    const double byte = double(v) / kBarSteps;
    // A bar move worth less than half a pixel is dropped, so truncating firstByte * kBarSteps to
    // an int neither shifts the picture nor clears fitted_.
    if (std::abs(byte - view_.firstByte) * view_.pxPerByte < 0.5) return;
    view_.firstByte = byte;
    fitted_ = false;
    update();
  });
}

// The old hover index may not exist in the new segments, so it is reset, and the view is refitted
// to the whole array.
void MapCanvas::setMap(DataMap map) {
  drawing_ = MapDrawing(texts_, std::move(map));
  hovered_ = -1;
  updateGeometry();
  fitAll();
}

QSize MapCanvas::sizeHint() const { return QSize(900, int(std::ceil(drawing_.height())) + bar_->sizeHint().height()); }

// The label column and an 8-pixel right margin are taken off; the floor of 16 keeps later
// divisions positive on tiny widgets.
double MapCanvas::stripWidth() const { return std::max(16.0, width() - MapDrawing::kLabelWidth - 8); }
double MapCanvas::minScale() const { return stripWidth() / kMapArraySize; }

void MapCanvas::clampView() {
  // Scale is clamped first because the number of bytes shown depends on it; then firstByte is
  // clamped so the last shown byte stays inside the array. A 800-pixel strip at 8 px/byte shows
  // 100 bytes.
  view_.pxPerByte = std::clamp(view_.pxPerByte, minScale(), std::max(minScale(), kMaxScale));
  const double shown = stripWidth() / view_.pxPerByte;
  view_.firstByte = std::clamp(view_.firstByte, 0.0, std::max(0.0, kMapArraySize - shown));
  syncBar();
  update();
}

void MapCanvas::syncBar() {
  const double shown = stripWidth() / view_.pxPerByte;
  // Blocks valueChanged so setting the bar does not run the lambda, which would clear fitted_.
  const QSignalBlocker block(bar_);
  bar_->setRange(0, int(std::max(0.0, kMapArraySize - shown) * kBarSteps));
  // Page step is one view wide; single step is a twentieth, at least 1 unit (100 bytes shown gives
  // 100000 and 5000).
  bar_->setPageStep(int(shown * kBarSteps));
  bar_->setSingleStep(std::max(1, int(shown * kBarSteps / 20)));
  bar_->setValue(int(view_.firstByte * kBarSteps));
}

void MapCanvas::fitAll() {
  // fitted_ makes resizeEvent refit rather than clamp.
  fitted_ = true;
  view_.firstByte = 0;
  view_.pxPerByte = minScale();
  clampView();
}

void MapCanvas::zoomAt(double x, double factor) {
  // A position over the label column anchors at the strip's left edge.
  const double at = std::max(x, MapDrawing::kLabelWidth);
  // The byte under the anchor before zooming is kept under it after. With firstByte 100, 2 px/byte
  // and the anchor 200 px into the strip, that byte is 200; a factor of 2 gives 4 px/byte and
  // firstByte 150.
  const double byte = view_.firstByte + (at - MapDrawing::kLabelWidth) / view_.pxPerByte;
  view_.pxPerByte *= factor;
  view_.pxPerByte = std::clamp(view_.pxPerByte, minScale(), std::max(minScale(), kMaxScale));
  view_.firstByte = byte - (at - MapDrawing::kLabelWidth) / view_.pxPerByte;
  // Zooming fully out counts as fitted, so a later resize keeps the whole array visible.
  fitted_ = view_.pxPerByte <= minScale();
  clampView();
}

void MapCanvas::scrollTo(double byte) {
  view_.firstByte = byte;
  fitted_ = false;
  clampView();
}

QString MapCanvas::toolTipAt(QPointF pos) const {
  const int i = drawing_.segmentAt(pos, view_);
  return i < 0 ? QString() : drawing_.tooltip(i);
}

void MapCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // width() - 8 matches the margin used by stripWidth and the scroll bar.
  drawing_.paint(p, width() - 8, view_);  // the strips end where the scroll bar does
  // The hover outline is drawn only where the lane is not dense at this view; the clip keeps it
  // off the label column.
  if (hovered_ >= 0 && !drawing_.dense(drawing_.map().segments[size_t(hovered_)].lane, view_)) {
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::NoBrush);
    p.setClipRect(QRectF(MapDrawing::kLabelWidth, 0, width(), height()));
    p.drawRect(drawing_.segmentRect(hovered_, view_));
  }
}

void MapCanvas::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const int h = bar_->sizeHint().height();
  // The bar spans only the strip: from the label column to 8 pixels short of the right edge, at
  // the bottom.
  bar_->setGeometry(int(MapDrawing::kLabelWidth), height() - h, width() - int(MapDrawing::kLabelWidth) - 8, h);
  // A fitted view refits to the new width; otherwise the scale stays and firstByte is clamped,
  // since the byte count shown has changed.
  if (fitted_) fitAll();
  else clampView();
}

void MapCanvas::wheelEvent(QWheelEvent* e) {
  const QPoint angle = e->angleDelta();
  // 120 units make one wheel notch, so a notch forward multiplies the scale by 1.25 and a notch
  // back divides by it.
  if (angle.y() != 0 && !(e->modifiers() & Qt::ShiftModifier)) {
    zoomAt(e->position().x(), std::pow(1.25, angle.y() / 120.0));
  } else {
    // Each notch scrolls 40 pixels, turned into bytes: at 4 px/byte one notch of 120 moves
    // firstByte back 10 bytes.
    const int d = angle.x() != 0 ? angle.x() : angle.y();
    scrollTo(view_.firstByte - d / 120.0 * 40 / view_.pxPerByte);
  }
  e->accept();
}

void MapCanvas::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    dragging_ = true;
    // Moves are computed from the press position and start byte, not summed step by step, so
    // clamping and rounding do not accumulate.
    dragX_ = e->position().x();
    dragByte_ = view_.firstByte;
    setCursor(Qt::ClosedHandCursor);
  }
}

void MapCanvas::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_) {
    scrollTo(dragByte_ - (e->position().x() - dragX_) / view_.pxPerByte);
    return;
  }
  const int now = drawing_.segmentAt(e->position(), view_);
  // The tooltip and repaint change only when the segment under the mouse changes, not on every
  // move.
  if (now != hovered_) {
    hovered_ = now;
    if (now >= 0) QToolTip::showText(e->globalPosition().toPoint(), drawing_.tooltip(now), this);
    else QToolTip::hideText();
    update();
  }
}

void MapCanvas::mouseReleaseEvent(QMouseEvent*) {
  dragging_ = false;
  setCursor(Qt::OpenHandCursor);
}

void MapCanvas::mouseDoubleClickEvent(QMouseEvent* e) {
  // The press of a double click may have started a drag.
  dragging_ = false;
  const int i = drawing_.segmentAt(e->position(), view_);
  if (i < 0) return;
  const MapSegment& s = drawing_.map().segments[size_t(i)];
  emit rowActivated(s.lane, s.row);
}

void MapCanvas::leaveEvent(QEvent* e) {
  if (hovered_ >= 0) {
    hovered_ = -1;
    update();
  }
  QWidget::leaveEvent(e);
}

bool MapCanvas::event(QEvent* e) {
  // Help events are answered from the segment under the pointer and consumed, so the widget's own
  // tooltip never shows.
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const QString text = toolTipAt(help->pos());
    if (text.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), text, this);
    return true;
  }
  return QWidget::event(e);
}

// ---------------------------------------------------------------------------------------------
// The window

TFDataMap::TFDataMap(const TextTable& texts, QWidget* parent) : DialogFrame(parent), texts_(texts) {
  setObjectName(QStringLiteral("TFDataMap"));
  resize(1000, 620);
  setMinimumSize(560, 420);
  auto* box = new QVBoxLayout(P_Content);
  box->setContentsMargins(12, 8, 12, 8);
  L_Hint = new QLabel(P_Content);
  L_Hint->setObjectName(QStringLiteral("L_Hint"));
  L_Hint->setWordWrap(true);
  box->addWidget(L_Hint);
  Map = new MapCanvas(texts_, P_Content);
  // The canvas takes three parts of spare height, the warnings list one.
  box->addWidget(Map, 3);
  L_Warnings = new QLabel(P_Content);
  L_Warnings->setObjectName(QStringLiteral("L_Warnings"));
  box->addWidget(L_Warnings);
  LB_Warnings = new QListWidget(P_Content);
  LB_Warnings->setObjectName(QStringLiteral("LB_Warnings"));
  box->addWidget(LB_Warnings, 1);
  // One button, at the right edge: the window only shows, so closing it is all there is to do.
  Btn_OK->hide();
  anchorButtonsRight();
  connect(Map, &MapCanvas::rowActivated, this, &TFDataMap::openRow);
  // A double click on a warning that names a row opens that row too.
  connect(LB_Warnings, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // Items without stored data yield 0 from toInt, so the row > 0 test skips warnings that name
    // no row.
    const int lane = item->data(Qt::UserRole).toInt(), row = item->data(Qt::UserRole + 1).toInt();
    if (row > 0) emit openRow(MapLane(lane), row);
  });
  // Runs last because it touches every widget built above; with no project yet it only fills the
  // warnings.
  Set_Lang();
}

void TFDataMap::Set_Lang() {
  setWindowTitle(texts_.at(Txt::DataMap));
  L_SW_Desc->setText(texts_.at(Txt::DataMap));
  L_SW_Desc->adjustSize();
  L_Hint->setText(texts_.at(Txt::MouseWheelZoomDragOr));
  Btn_Cancel->setText(texts_.at(Txt::Close));
  Btn_Cancel->setToolTip(QString());
  // The lane names and hints are the drawing's: the picture and the warnings are made again.
  if (!projectPath_.isEmpty()) showProject(projectPath_);
  else fillWarnings();
}

void TFDataMap::showProject(const QString& projectPath) {
  // Kept so that Set_Lang can rebuild the map in a new language.
  projectPath_ = projectPath;
  error_.clear();
  QString error;
  std::optional<DataMap> map = mapProject(ProjectFiles::inFolder(projectPath), texts_, &error);
  if (!map) error_ = texts_.at(Txt::TheProjectDoesNotCompile).arg(error);
  // Saved before setMap, which refits the view.
  const MapView keep = Map->view();
  // The same project is judged only by an equal segment count, taken as 0 when compilation fails.
  const bool sameProject = Map->drawing().map().segments.size() == (map ? map->segments.size() : 0);
  Map->setMap(map ? std::move(*map) : DataMap{});
  // The view is restored only when the old zoom was closer than the fit. Zooming anchored at the
  // strip's left edge and then scrolling restores both values: 8 px/byte against a fit of 0.5
  // gives factor 16.
  if (sameProject && keep.pxPerByte > Map->view().pxPerByte) {  // a language switch keeps the zoom
    Map->zoomAt(MapDrawing::kLabelWidth, keep.pxPerByte / Map->view().pxPerByte);
    Map->scrollTo(keep.firstByte);
  }
  fillWarnings();
}

void TFDataMap::fillWarnings() {
  LB_Warnings->clear();
  const DataMap& map = Map->drawing().map();
  // A compile error replaces all warnings and is counted as one.
  if (!error_.isEmpty()) {
    L_Warnings->setText(texts_.at(Txt::Warnings).arg(1));
    auto* item = new QListWidgetItem(error_, LB_Warnings);
    item->setForeground(MapDrawing::warningColor());
    return;
  }
  L_Warnings->setText(map.warnings.empty() ? texts_.at(Txt::NoWarnings)
                                           : texts_.at(Txt::Warnings).arg(map.warnings.size()));
  for (const ProjectIssue& w : map.warnings) {
    auto* item = new QListWidgetItem(w.message, LB_Warnings);
    item->setForeground(MapDrawing::warningColor());
    // Lane and row go into the item's data for the double-click handler.
    if (auto at = warningRow(w)) {
      item->setData(Qt::UserRole, int(at->first));
      item->setData(Qt::UserRole + 1, at->second);
    }
  }
}

}  // namespace kv
