#pragma once
// The "Data Map" window: the drawing of the project's two arrays, zoomed with the mouse wheel and
// moved by dragging or with the scroll bar; a hint shows the row under the mouse, a double click
// asks for the row's table window. Under the picture, the project's warnings.
#include <QWidget>

#include "common/ui/dialog_frame.h"
#include "datamap/ui/map_drawing.h"

class QLabel;
class QListWidget;
class QScrollBar;

namespace kv {

class MapCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit MapCanvas(const TextTable& texts, QWidget* parent = nullptr);
  void setMap(DataMap map);
  const MapDrawing& drawing() const { return drawing_; }
  const MapView& view() const { return view_; }

  // Zooms by `factor` keeping the byte under `x` in place (clamped: the whole array at the
  // least, 48 pixels per byte at the most).
  void zoomAt(double x, double factor);
  // Moves the picture so that `byte` is at the left edge.
  void scrollTo(double byte);
  // The whole array in view.
  void fitAll();
  // The segment under the mouse (an index into the map's segments), or -1.
  int hovered() const { return hovered_; }
  QString toolTipAt(QPointF pos) const;

  QScrollBar* scrollBar() const { return bar_; }
  QSize sizeHint() const override;

 signals:
  void rowActivated(kv::MapLane lane, int row);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  bool event(QEvent* e) override;

 private:
  double stripWidth() const;
  const TextTable& texts_;
  double minScale() const;
  void clampView();
  void syncBar();

  MapDrawing drawing_;
  MapView view_;
  QScrollBar* bar_ = nullptr;
  int hovered_ = -1;
  bool dragging_ = false, fitted_ = true;
  double dragX_ = 0, dragByte_ = 0;
};

class TFDataMap : public DialogFrame {
  Q_OBJECT
 public:
  explicit TFDataMap(const TextTable& texts, QWidget* parent = nullptr);
  void Set_Lang() override;
  // Compiles the project in `projectPath` and shows its map (or why there is none).
  void showProject(const QString& projectPath);

  QLabel* L_Hint = nullptr;
  MapCanvas* Map = nullptr;
  QLabel* L_Warnings = nullptr;
  QListWidget* LB_Warnings = nullptr;

 signals:
  // A double click on a segment: open the table of `lane` at `row`.
  void openRow(kv::MapLane lane, int row);

 private:
  void fillWarnings();
  const TextTable& texts_;
  QString projectPath_, error_;
};

}  // namespace kv
