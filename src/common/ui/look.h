#pragma once
// The shared look of the configurator's windows.
#include <QColor>
#include <QFont>
#include <QString>

class QWidget;
class QLabel;

namespace kv::look {

// Window background: red F8, green F7, blue ED.
inline QColor background() { return QColor(0xF8, 0xF7, 0xED); }
inline QColor grey() { return QColor(0x80, 0x80, 0x80); }
inline QColor pressedOrange() { return QColor(0xFF, 0x80, 0x00); }
inline QColor hoverYellow() { return QColor(0xFF, 0xFF, 0x00); }
inline QColor hoverSkyBlue() { return QColor(0xA6, 0xCA, 0xF0); }

// Verdana at `pixels` pixels (DejaVu Sans stands in where Verdana is missing).
QFont font(int pixels, bool bold = false);

// Gives `w` the shared background and font.
void applyWindowLook(QWidget* w);

// A grey label with the given font.
void styleGreyLabel(QLabel* label, int pixels, bool bold);

}  // namespace kv::look
