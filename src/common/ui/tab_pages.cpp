#include "common/ui/tab_pages.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <algorithm>

namespace kv::look {

namespace {
// Fewer device rows than the engine's threshold for handing a fill to other threads (96 spans),
// with room for two spans a row.
constexpr int kBandDeviceRows = 40;
}  // namespace

void TabPages::paintEvent(QPaintEvent* event) {
  if (documentMode()) return QTabWidget::paintEvent(event);
  QStyleOptionTabWidgetFrame option;
  initStyleOption(&option);
  option.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
  // On a scaled screen a row of the widget is several rows of pixels.
  const int bandRows = std::max(1, int(kBandDeviceRows / devicePixelRatioF()));
  QPainter painter(this);
  // The bands cover the whole region to paint, not only the pane: on a scaled screen the frame's
  // lines reach past the pane's rectangle.
  for (const QRect& r : event->region()) {
    for (int top = r.top(); top <= r.bottom(); top += bandRows) {
      painter.setClipRect(QRect(r.left(), top, r.width(), std::min(bandRows, r.bottom() - top + 1)));
      style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
    }
  }
}

}  // namespace kv::look
