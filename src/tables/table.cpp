/*
 * Stores a table as one row-major vector of N×(C-1) texts, with column 0 never stored, and builds
 * the row operations on cell() and setCell(), which check every position. Delete and Insert shift
 * rows cell by cell, and Copy and Paste go through one program-wide buffer whose size Paste checks
 * against this table's columns.
 */
#include "tables/table.h"

#include <algorithm>

#include "text/text_ids.h"

namespace kv {

// Real column c of row r sits at index (r-1)*(C-1)+c-1: with 10 data columns, row 2 column 3 is
// index 12.
Table::Table(const TableLayout& layout)
    : layout_(&layout),
      rows_(layout.rowCount),
      cols_(layout.columnCount() - 1),
      cells_(size_t(rows_) * size_t(cols_)) {}

const QString& Table::emptyCell() {
  static const QString empty;
  return empty;
}

void Table::setCell(int row, int column, QString text) {
  if (inRange(row, column)) at(row, column) = std::move(text);
}

QStringList Table::rowTexts(int row) const {
  QStringList out;
  if (row < 1 || row > rows_) return out;
  out.reserve(cols_);
  for (int c = 1; c <= cols_; ++c) out << at(row, c);
  return out;
}

void Table::setRowTexts(int row, const QStringList& texts) {
  if (row < 1 || row > rows_) return;
  // Texts beyond C-1 are ignored; a shorter list empties the remaining cells.
  for (int c = 1; c <= cols_; ++c) at(row, c) = c - 1 < texts.size() ? texts[c - 1] : QString();
}

void Table::clearRow(int row) {
  if (row < 1 || row > rows_) return;
  for (int c = 1; c <= cols_; ++c) at(row, c).clear();
}

void Table::clearRowsFrom(int row) {
  // A row below 1 starts at row 1, so clearRowsFrom(0) empties the whole table.
  for (int r = std::max(row, 1); r <= rows_; ++r) clearRow(r);
}

void Table::clear() {
  for (QString& s : cells_) s.clear();
}

int Table::activeRows(int keyColumn, bool blanksAreEmpty) const {
  for (int r = 1; r <= rows_; ++r) {
    const QString& key = cell(r, keyColumn);
    if (blanksAreEmpty ? isBlank(key) : key.isEmpty()) return r - 1;
  }
  return rows_;
}

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

bool rowInUse(const Table& t, int row) {
  for (int c = 1; c < t.columnCount(); ++c)
    if (!t.layout().isCheckBox(c) && !isBlank(t.cell(row, c))) return true;
  return false;
}

int firstRowInUseAfter(const Table& t, int row) {
  for (int r = std::max(row, 0) + 1; r <= t.rowCount(); ++r)
    if (rowInUse(t, r)) return r;
  return 0;
}

void Delete_Table_Row(int row, Table& t) {
  const int n = t.rowCount();
  if (row < 1 || row > n) return;
  // Copies from the top down, so each row is read before it is overwritten.
  for (int r = row; r < n; ++r)
    for (int c = 1; c < t.columnCount(); ++c) t.setCell(r, c, t.cell(r + 1, c));
  t.clearRow(n);
}

void Insert_Table_Row(int row, Table& t) {
  const int n = t.rowCount();
  if (row < 1 || row > n) return;
  // Copies from the bottom up, so no row is overwritten before it has moved down; row N takes what
  // row N-1 held.
  for (int r = n - 1; r >= row; --r)
    for (int c = 1; c < t.columnCount(); ++c) t.setCell(r + 1, c, t.cell(r, c));
  t.clearRow(row);
}

QStringList& Copied_Row() {
  static QStringList buffer;
  return buffer;
}

void Copy_Table_Row(const Table& t, int row) {
  if (row < 1 || row > t.rowCount()) return;
  Copied_Row() = t.rowTexts(row);
}

PasteOutcome Paste_Table_Row(Table& t, int row, bool copyFlag, MessageService& messages, const TextTable& texts) {
  if (row < 1 || row > t.rowCount()) return PasteOutcome::NoRow;
  if (!copyFlag) {
    messages.error(texts.at(Txt::ErrorCopyAValidRow));
    return PasteOutcome::NotCopied;
  }
  const QStringList& buffer = Copied_Row();
  // A buffer copied from a table with another column count is refused, and so is the empty buffer
  // left when nothing was ever copied.
  if (buffer.size() != t.columnCount() - 1) {
    messages.error(texts.at(Txt::ErrorInTheCopyValues));
    return PasteOutcome::WrongCopy;
  }
  // The checks run in order (row, copy flag, buffer size, overwrite question), so a declined
  // question leaves the row untouched.
  if (rowInUse(t, row) && !messages.question(texts.at(Txt::RowAlreadyUsedDoYou))) return PasteOutcome::Declined;
  t.setRowTexts(row, buffer);
  return PasteOutcome::Pasted;
}

}  // namespace kv
