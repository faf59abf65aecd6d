#pragma once
// Small helpers the files of the table grid share.
#include <QString>

namespace kv::grid {

inline bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// A cell text on one line: line breaks show as a return sign.
inline QString oneLine(const QString& text) {
  if (!text.contains(u'\n') && !text.contains(u'\r')) return text;
  QString s = text;
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\u21B5"));
  s.replace(u'\n', QChar(0x21B5));
  s.replace(u'\r', QChar(0x21B5));
  return s;
}

}  // namespace kv::grid
