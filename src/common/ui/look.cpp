/*
 * Applies the shared window look: a pixel-sized font with a fallback family list, a filled
 * background colour, and grey label text.
 */
#include "common/ui/look.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace kv::look {

QFont font(int pixels, bool bold) {
  QFont f(QStringLiteral("Verdana"));
  // setFamilies() gives the fallback order that a single family name could not.
  f.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

void applyWindowLook(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, background());
  w->setPalette(p);
  // Without autofill, the palette's Window colour is not painted behind a child widget.
  w->setAutoFillBackground(true);
  w->setFont(font(11));
}

void styleGreyLabel(QLabel* label, int pixels, bool bold) {
  label->setFont(font(pixels, bold));
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, grey());
  label->setPalette(p);
}

}  // namespace kv::look
