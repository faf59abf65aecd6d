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

namespace {

bool isSeparator(QChar c) { return c == u'\t' || c == u'\n' || c == u'\r'; }

// The cell that starts at `i`, which is left on the separator after it (or at the end).
QString readCell(const QString& text, qsizetype& i) {
  const QChar* d = text.constData();
  const qsizetype n = text.size();
  if (d[i] == u'"') {
    // A quoted cell: up to the quote that is not doubled. Without a closing quote the text is
    // taken as it stands.
    QString quoted;
    qsizetype j = i + 1, run = j;
    bool closed = false;
    while (j < n) {
      if (d[j] != u'"') {
        ++j;
        continue;
      }
      quoted.append(d + run, j - run);
      if (j + 1 < n && d[j + 1] == u'"') {
        quoted += u'"';
        j += 2;
        run = j;
        continue;
      }
      closed = true;
      ++j;
      break;
    }
    if (closed) {
      // Text after the closing quote up to the next separator belongs to the cell.
      qsizetype k = j;
      while (k < n && !isSeparator(d[k])) ++k;
      quoted.append(d + j, k - j);
      i = k;
      return quoted;
    }
  }
  const qsizetype start = i;
  while (i < n && !isSeparator(d[i])) ++i;
  return text.mid(start, i - start);
}

}  // namespace

CellBlock blockFromText(const QString& text) {
  CellBlock block;
  QStringList row;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    row << readCell(text, i);
    if (i >= n) break;  // the text ends inside a row
    const QChar separator = text[i++];
    if (separator == u'\t') {
      if (i >= n) row << QString();  // a tab at the very end leaves an empty cell after it
      continue;
    }
    if (separator == u'\r' && i < n && text[i] == u'\n') ++i;
    block << row;
    row.clear();
  }
  if (!row.isEmpty()) block << row;
  return block;
}

}  // namespace kv
