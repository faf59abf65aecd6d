/*
 * Converts a table to and from CSV text. tableToCsv writes a header row and then one line per row,
 * passing each cell through field() for quoting. tableFromCsv removes a UTF-8 byte order mark and
 * splits the text into records with records(). It maps each header name to a layout column and
 * runs every check before it calls table.clear(). Only then does it fill the rows, so a failure
 * leaves the table as it was.
 */
#include "tables/table_csv.h"

#include <QList>
#include <QStringList>

#include "text/text_ids.h"

namespace kv {

namespace {

QString field(const QString& text) {
  // A field without a comma, quote or line break is written as it stands. Any other field is
  // quoted with its quotes doubled, so a"b becomes "a""b".
  if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r')) return text;
  QString q = text;
  q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

// RFC 4180 records; false when a quoted field is not closed.
bool records(const QString& text, QList<QStringList>* out) {
  // `any` tells whether the unfinished row holds anything. Because of it, text ending in a line
  // break adds no empty last row: "a,b\r\n" gives one row [a, b].
  QStringList row;
  QString cell;
  bool any = false;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    const QChar ch = text[i];
    // A quote opens a quoted field only at the start of a cell. A quote after other characters is
    // kept as a literal character.
    if (ch == u'"' && cell.isEmpty()) {
      qsizetype j = i + 1;
      bool closed = false;
      while (j < n) {
        if (text[j] == u'"') {
          if (j + 1 < n && text[j + 1] == u'"') {
            cell += u'"';
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        cell += text[j++];
      }
      if (!closed) return false;
      i = j;
      any = true;
      continue;
    }
    if (ch == u',') {
      row << cell;
      cell.clear();
      any = true;
      ++i;
    } else if (ch == u'\r' || ch == u'\n') {
      row << cell;
      cell.clear();
      *out << row;
      row.clear();
      any = false;
      // CR LF counts as one break, and a lone CR or LF also ends the row.
      i += (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
    } else {
      cell += ch;
      any = true;
      ++i;
    }
  }
  if (any) {
    row << cell;
    *out << row;
  }
  return true;
}

}  // namespace

QByteArray tableToCsv(const Table& table, int rows) {
  const TableLayout& layout = table.layout();
  QStringList header;
  for (const ColumnSpec& c : layout.columns) header << QLatin1String(c.attribute);
  QString out = header.join(u',') + QStringLiteral("\r\n");
  for (int r = 1; r <= rows; ++r) {
    QStringList fields;
    for (int c = 1; c < layout.columnCount(); ++c) fields << field(table.cell(r, c));
    out += fields.join(u',') + QStringLiteral("\r\n");
  }
  return out.toUtf8();
}

bool tableFromCsv(const QByteArray& csv, Table& table, const TextTable& texts, QString* error) {
  auto fail = [&](const QString& text) {
    if (error) *error = text;
    return false;
  };
  QByteArray bytes = csv;
  // Only these three bytes at the very start are dropped; the rest is decoded as UTF-8.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);  // a byte order mark some programs write
  QList<QStringList> rows;
  if (!records(QString::fromUtf8(bytes), &rows)) return fail(texts.at(Txt::TheCSVTextEndsInside));
  if (rows.isEmpty()) return fail(texts.at(Txt::TheCSVFileIsEmpty));
  const TableLayout& layout = table.layout();
  QList<int> columns;
  // Builds columns[k], the table column of field k. With layout columns 1=A and 2=B, the header
  // "B,A" gives [2, 1]. Column 0 is never searched, so `found == 0` means the name is unknown.
  for (const QString& name : rows.first()) {
    int found = 0;
    for (int c = 1; c < layout.columnCount(); ++c)
      if (name.trimmed() == QLatin1String(layout.column(c).attribute)) found = c;
    if (found == 0 || columns.contains(found)) return fail(texts.at(Txt::TheCSVHeaderNamesAn).arg(name));
    columns << found;
  }
  // The first record is the header, so it is not counted as data.
  const int dataRows = int(rows.size()) - 1;
  if (dataRows > table.rowCount()) return fail(texts.at(Txt::TheCSVFileHasRows).arg(dataRows).arg(table.rowCount()));
  // A row may have fewer fields than the header, but not more. Fields it lacks keep the values set
  // for missing columns.
  for (int r = 1; r <= dataRows; ++r)
    if (rows[r].size() > columns.size())
      return fail(texts.at(Txt::LineOfTheCSVFile).arg(r + 1).arg(rows[r].size()).arg(columns.size()));

  // The table is only cleared after every check has passed.
  table.clear();
  for (int r = 1; r <= dataRows; ++r) {
    for (int c = 1; c < layout.columnCount(); ++c) {
      const ColumnSpec& col = layout.column(c);
      // These values are set first; a column the header names overwrites them below. Empty and
      // Fails columns stay as clear() left them.
      if (col.missing == WhenMissing::No) table.setCell(r, c, QStringLiteral("N"));
      else if (col.missing == WhenMissing::Default) table.setCell(r, c, col.defaultText);
    }
    const QStringList& fields = rows[r];
    // k is always below columns.size(), because of the check above.
    for (int k = 0; k < fields.size(); ++k) table.setCell(r, columns[k], fields[k]);
  }
  return true;
}

}  // namespace kv
