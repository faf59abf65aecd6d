#include "common/ui/tab_pages.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <algorithm>

namespace kv::look {

namespace {
// Fewer rows than the engine's threshold for handing a fill to other threads (96 spans), with
// room for two spans a row.
constexpr int kBandRows = 40;
}  // namespace

void TabPages::paintEvent(QPaintEvent* event) {
  if (documentMode()) return QTabWidget::paintEvent(event);
  QStyleOptionTabWidgetFrame option;
  initStyleOption(&option);
  option.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
  QPainter painter(this);
  for (const QRect& part : event->region()) {
    const QRect r = part & option.rect;
    for (int top = r.top(); top <= r.bottom(); top += kBandRows) {
      painter.setClipRect(QRect(r.left(), top, r.width(), std::min(kBandRows, r.bottom() - top + 1)));
      style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
    }
  }
}

}  // namespace kv::look
