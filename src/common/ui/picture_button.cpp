/*
 * Paints a flat push button by hand and keeps its hover look right. Enter, leave, activation and
 * enabled changes each request a repaint. paintEvent() then picks the face in the order disabled,
 * pressed, hovered, plain. isHovered() checks the cursor position and modal state again, because
 * underMouse() can stay set after the mouse has left. captionRect() and paintEvent() use the same
 * picture offset, so the caption starts just right of the picture.
 */
#include "common/ui/picture_button.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPainter>

#include "common/ui/look.h"

namespace kv {

PictureButton::PictureButton(const QColor& hover, QWidget* parent) : QPushButton(parent), hover_(hover) {
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  // Not auto-default, so Enter in a dialog does not press it.
  setAutoDefault(false);
}

void PictureButton::enterEvent(QEnterEvent* e) {
  QPushButton::enterEvent(e);
  update();
}

void PictureButton::leaveEvent(QEvent* e) {
  QPushButton::leaveEvent(e);
  update();
}

void PictureButton::changeEvent(QEvent* e) {
  QPushButton::changeEvent(e);
  // A modal window that closed over the button may have kept its leave event from it.
  if (e->type() == QEvent::ActivationChange || e->type() == QEvent::EnabledChange) update();
}

bool PictureButton::isHovered() const {
  // underMouse() alone stays set when the leave event went to a modal window in front.
  return underMouse() && rect().contains(mapFromGlobal(QCursor::pos())) &&
         (!QApplication::activeModalWidget() || QApplication::activeModalWidget() == window());
}

QRect PictureButton::captionRect() const {
  const int picRight = 6 + iconSize().width() - 1;
  // With a 24-pixel picture, picRight is 29. The caption starts at 36 and, on a button 120 wide,
  // is 120-29-11 = 80 wide, leaving 4 pixels before the right edge.
  return QRect(picRight + 7, 0, width() - picRight - 11, height());
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor face = look::background();
  if (!isEnabled()) face = look::background().darker(104);
  else if (isDown()) face = look::pressedOrange();
  else if (isHovered()) face = hover_;
  // The half-pixel inset puts the 1-pixel pen on whole pixels, so the antialiased frame stays
  // sharp.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(hasFocus() ? QColor(0x70, 0x90, 0xB0) : QColor(0xB0, 0xB0, 0xB0), 1));
  p.setBrush(face);
  p.drawRoundedRect(frame, 3, 3);

  const QSize pic = iconSize();
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  if (text().isEmpty()) {
    // Without a caption, the picture is centred in both directions.
    const QRect r(QPoint((width() - pic.width()) / 2, (height() - pic.height()) / 2), pic);
    icon().paint(&p, r, Qt::AlignCenter, mode);
    return;
  }
  const QRect picRect(6, (height() - pic.height()) / 2, pic.width(), pic.height());
  icon().paint(&p, picRect, Qt::AlignCenter, mode);
  p.setPen(isEnabled() ? QColor(0x40, 0x40, 0x40) : QColor(0xA0, 0xA0, 0xA0));
  const QRect textRect = captionRect();
  // A caption that is too long is cut with an ellipsis to fit its room rather than run past the
  // frame.
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

}  // namespace kv
