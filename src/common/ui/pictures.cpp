/*
 * Draws the program's pictures as vector shapes on a 32 by 32 grid, so they stay sharp at any
 * size. icon() wraps a PictureEngine, which scales the painter from the grid to the requested
 * rectangle and calls draw(). draw() sends each Picture to its own drawing function. The disabled
 * mode is drawn at reduced opacity, and all pictures share a small fixed palette.
 */
#include "common/ui/pictures.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace kv::pictures {

namespace {

const QColor kInk(0x3C, 0x4A, 0x5C);
const QColor kBlue(0x2F, 0x7D, 0xC8);
const QColor kGreen(0x3A, 0x9A, 0x4A);
const QColor kOrange(0xE0, 0x7A, 0x10);
const QColor kPaper(0xFF, 0xFF, 0xFF);

void document(QPainter& p) {
  QPainterPath page;
  page.moveTo(7, 3);
  page.lineTo(19, 3);
  page.lineTo(25, 9);
  page.lineTo(25, 29);
  page.lineTo(7, 29);
  page.closeSubpath();
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kPaper);
  p.drawPath(page);
  // These two lines draw the folded corner; the page outline already cuts that corner from (19,3)
  // to (25,9).
  p.drawLine(QPointF(19, 3), QPointF(19, 9));
  p.drawLine(QPointF(19, 9), QPointF(25, 9));
}

// One shape serves Receive and Send: pointing down, it reaches toward the base line at y=28;
// pointing up, it points away from it.
void arrow(QPainter& p, bool down, const QColor& c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  QPolygonF a;
  if (down)
    a << QPointF(13, 3) << QPointF(19, 3) << QPointF(19, 14) << QPointF(24, 14) << QPointF(16, 23) << QPointF(8, 14)
      << QPointF(13, 14);
  else
    a << QPointF(13, 23) << QPointF(19, 23) << QPointF(19, 12) << QPointF(24, 12) << QPointF(16, 3) << QPointF(8, 12)
      << QPointF(13, 12);
  p.drawPolygon(a);
  p.setPen(QPen(kInk, 2));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(5, 28), QPointF(27, 28));
}

void newProject(QPainter& p) {
  document(p);
  p.setPen(QPen(kGreen, 3));
  // A green plus centred on the page, below the fold.
  p.drawLine(QPointF(16, 13), QPointF(16, 24));
  p.drawLine(QPointF(10.5, 18.5), QPointF(21.5, 18.5));
}

void openProject(QPainter& p) {
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(QColor(0xF2, 0xC2, 0x4B));
  QPainterPath back;
  back.moveTo(3, 8);
  back.lineTo(12, 8);
  back.lineTo(14, 11);
  back.lineTo(27, 11);
  back.lineTo(27, 27);
  back.lineTo(3, 27);
  back.closeSubpath();
  p.drawPath(back);
  p.setBrush(QColor(0xF8, 0xD8, 0x7A));
  QPolygonF front;
  // The lighter front flap is drawn over the back, and its top edge reaches past the back to x=30
  // so the folder looks open.
  front << QPointF(3, 27) << QPointF(8, 15) << QPointF(30, 15) << QPointF(27, 27);
  p.drawPolygon(front);
}

void parameters(QPainter& p) {
  p.setPen(QPen(kInk, 2));
  // Three slider tracks at y = 8, 16 and 24, each with its knob at a different place.
  for (int i = 0; i < 3; ++i) p.drawLine(QPointF(5, 8 + 8 * i), QPointF(27, 8 + 8 * i));
  p.setBrush(kBlue);
  p.setPen(QPen(kInk, 1.5));
  p.drawEllipse(QPointF(11, 8), 3.5, 3.5);
  p.drawEllipse(QPointF(21, 16), 3.5, 3.5);
  p.drawEllipse(QPointF(14, 24), 3.5, 3.5);
}

void topics(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kOrange);
  p.drawEllipse(QPointF(8, 24), 3.5, 3.5);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kOrange, 3, Qt::SolidLine, Qt::RoundCap));
  // Angles are in sixteenths of a degree, so 90*16 is a quarter circle from the right to the top.
  // All three rectangles are centred on the dot at (8,24): (-2,14,20,20) gives radius 10, and the
  // others give 18 and 26.
  p.drawArc(QRectF(-2, 14, 20, 20), 0, 90 * 16);
  p.drawArc(QRectF(-10, 6, 36, 36), 0, 90 * 16);
  p.drawArc(QRectF(-18, -2, 52, 52), 0, 90 * 16);
}

// Two strips of bytes with segments above and below them.
void dataMap(QPainter& p) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(kPaper);
  p.drawRect(QRectF(3, 10, 26, 4));
  p.drawRect(QRectF(3, 22, 26, 4));
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawRect(QRectF(3, 5, 9, 4));
  p.drawRect(QRectF(13, 5, 8, 4));
  p.drawRect(QRectF(6, 17, 12, 4));
  p.setBrush(kOrange);
  p.drawRect(QRectF(19, 17, 10, 4));
  p.drawRect(QRectF(3, 27, 14, 4));
}

// A chip with pins on all four sides and an arrow pointing up.
void update(QPainter& p) {
  // A chip body from 8 to 24, with pins 4 pixels long reaching out to 4 and 28.
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(QColor(0x50, 0x5A, 0x66));
  p.drawRoundedRect(QRectF(8, 8, 16, 16), 2, 2);
  for (int i = 0; i < 3; ++i) {
    // Pins sit at 11, 16 and 21; the same three values are x on the top and bottom and y on the
    // left and right.
    const double x = 11 + 5 * i;
    p.drawLine(QPointF(x, 4), QPointF(x, 8));
    p.drawLine(QPointF(x, 24), QPointF(x, 28));
    p.drawLine(QPointF(4, x), QPointF(8, x));
    p.drawLine(QPointF(24, x), QPointF(28, x));
  }
  p.setPen(Qt::NoPen);
  p.setBrush(kOrange);
  QPolygonF a;
  a << QPointF(14, 21) << QPointF(18, 21) << QPointF(18, 16) << QPointF(21, 16) << QPointF(16, 11) << QPointF(11, 16)
    << QPointF(14, 16);
  p.drawPolygon(a);
}

void info(QPainter& p) {
  p.setPen(QPen(kBlue, 2.5));
  p.setBrush(kPaper);
  p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawEllipse(QPointF(16, 9.5), 2.2, 2.2);
  // The dot and stem of an i, centred on x=16.
  p.drawRoundedRect(QRectF(14, 13.5, 4, 11), 1, 1);
}

// A gear: eight teeth around a disc with a hole.
void options(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  for (int i = 0; i < 8; ++i) {
    p.save();
    // Each tooth is drawn upright in coordinates centred on (16,16) and turned 45 degrees further
    // each time; save() and restore() reset the transform for the next one.
    p.translate(16, 16);
    p.rotate(45.0 * i);
    p.drawRect(QRectF(-2.5, -14, 5, 6));
    p.restore();
  }
  // The disc of radius 10 covers the inner 2 pixels of each tooth, which reaches from 8 to 14 out
  // from the centre, so the teeth join the disc.
  p.drawEllipse(QPointF(16, 16), 10, 10);
  p.setBrush(kPaper);
  // The hole is painted in paper white, not cut out, so the background does not show through it.
  p.drawEllipse(QPointF(16, 16), 4, 4);
}

void closeCross(QPainter& p) {
  p.setPen(QPen(QColor(0xC0, 0x30, 0x30), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(8, 8), QPointF(24, 24));
  p.drawLine(QPointF(24, 8), QPointF(8, 24));
}

void draw(QPainter& p, Picture pic) {
  // Each Picture has one drawing; Receive and Send share arrow() with a different direction and
  // colour.
  switch (pic) {
    case Picture::NewProject: newProject(p); break;
    case Picture::OpenProject: openProject(p); break;
    case Picture::Parameters: parameters(p); break;
    case Picture::Topics: topics(p); break;
    case Picture::Receive: arrow(p, true, kGreen); break;
    case Picture::Send: arrow(p, false, kBlue); break;
    case Picture::DataMap: dataMap(p); break;
    case Picture::Update: update(p); break;
    case Picture::Info: info(p); break;
    case Picture::Options: options(p); break;
    case Picture::Close: closeCross(p); break;
  }
}

}  // namespace

namespace {

// Paints the picture at whatever size it is asked for, when it is asked for.
class PictureEngine : public QIconEngine {
 public:
  explicit PictureEngine(Picture pic) : pic_(pic) {}
  void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->translate(rect.topLeft());
    // A non-square rectangle stretches the picture; a 16 by 16 rectangle scales it by 0.5.
    p->scale(rect.width() / 32.0, rect.height() / 32.0);
    // The opacity applies to all drawing until restore().
    if (mode == QIcon::Disabled) p->setOpacity(0.4);
    draw(*p, pic_);
    p->restore();
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pm(size);
    // Starts transparent, so only the drawn shapes cover what lies beneath.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(&p, QRect(QPoint(0, 0), size), mode, state);
    return pm;
  }
  // The Picture is the engine's only state, so a copy needs nothing else.
  QIconEngine* clone() const override { return new PictureEngine(pic_); }

 private:
  Picture pic_;
};

}  // namespace

// QIcon takes ownership of the engine.
QIcon icon(Picture pic) { return QIcon(new PictureEngine(pic)); }

}  // namespace kv::pictures
