#include "tables/block_text.h"

namespace kv {

namespace {

bool needsQuotes(const QString& cell) {
  return cell.contains(u'\t') || cell.contains(u'\n') || cell.contains(u'\r') || cell.startsWith(u'"');
}

}  // namespace

QString blockToText(const CellBlock& block) {
  QString out;
  for (const QStringList& row : block) {
    for (qsizetype c = 0; c < row.size(); ++c) {
      if (c > 0) out += u'\t';
      const QString& cell = row[c];
      if (needsQuotes(cell)) {
        QString q = cell;
        q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        out += u'"' + q + u'"';
      } else {
        out += cell;
      }
    }
    out += QStringLiteral("\r\n");
  }
  return out;
}

CellBlock blockFromText(const QString& text) {
  CellBlock block;
  QStringList row;
  QString cell;
  const qsizetype n = text.size();
  qsizetype i = 0;
  bool rowOpen = false;  // something of the current row has been read
  while (i < n) {
    const QChar ch = text[i];
    if (ch == u'"' && cell.isEmpty()) {
      // A quoted cell: up to the quote that is not doubled. Without a closing quote the text is
      // taken as it stands.
      qsizetype j = i + 1;
      QString quoted;
      bool closed = false;
      while (j < n) {
        if (text[j] == u'"') {
          if (j + 1 < n && text[j + 1] == u'"') {
            quoted += u'"';
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        quoted += text[j++];
      }
      if (closed) {
        cell = quoted;
        i = j;
        rowOpen = true;
        // Text after the closing quote up to the next separator belongs to the cell.
        while (i < n && text[i] != u'\t' && text[i] != u'\n' && text[i] != u'\r') cell += text[i++];
        continue;
      }
    }
    if (ch == u'\t') {
      row << cell;
      cell.clear();
      rowOpen = true;
      ++i;
    } else if (ch == u'\r' || ch == u'\n') {
      row << cell;
      cell.clear();
      block << row;
      row.clear();
      rowOpen = false;
      i += (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
    } else {
      cell += ch;
      rowOpen = true;
      ++i;
    }
  }
  if (rowOpen || !cell.isEmpty()) {
    row << cell;
    block << row;
  }
  return block;
}

}  // namespace kv
