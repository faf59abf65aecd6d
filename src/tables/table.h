#pragma once
// The data tables: a fixed number of data rows of text cells, the row operations the table
// windows share, and the row copy buffer.
//
// Positions follow the grids: data rows are 1..N, columns are real columns 1..C-1 (column 0 is
// the grid's numbering column and holds no data). Hidden columns are cells like any other.
#include <vector>

#include <QString>
#include <QStringList>

#include "common/messages.h"
#include "text/texts.h"

namespace kv {

enum class CellEditor { Text, List, EditableList, CheckBox };

// What a column gets on load when its attribute is missing from a row of the file.
enum class WhenMissing {
  Empty,    // an empty cell
  No,       // "N" (check boxes)
  Default,  // ColumnSpec::defaultText
  Fails,    // the row cannot be read
};

struct ColumnSpec {
  const char* attribute;  // attribute of the row element in the file
  int headerText;         // index of the header text
  int hintText;           // index of the header hint
  CellEditor editor = CellEditor::Text;
  QStringList items;  // list items (List and EditableList)
  bool shown = true;  // false: a hidden column, loaded, copied and saved like the others
  WhenMissing missing = WhenMissing::Empty;
  QString defaultText;  // for WhenMissing::Default
};

struct TableLayout {
  int rowCount = 0;                 // N, the data rows
  int numberHeaderText = -1;        // header text of the numbering column
  std::vector<ColumnSpec> columns;  // columns[c - 1] describes real column c

  int columnCount() const { return int(columns.size()) + 1; }  // C, numbering column included
  const ColumnSpec& column(int c) const { return columns[size_t(c - 1)]; }
  bool isCheckBox(int c) const { return column(c).editor == CellEditor::CheckBox; }
};

class Table {
 public:
  explicit Table(const TableLayout& layout);

  const TableLayout& layout() const { return *layout_; }
  int rowCount() const { return rows_; }         // N
  int columnCount() const { return cols_ + 1; }  // C

  // Row 1..N, column 1..C-1. Out-of-range positions read as an empty text and ignore writes.
  const QString& cell(int row, int column) const { return inRange(row, column) ? at(row, column) : emptyCell(); }
  void setCell(int row, int column, QString text);
  // Cells 1..C-1 of a row, in column order.
  QStringList rowTexts(int row) const;
  // Fills cells 1..C-1 from `texts` (missing texts give empty cells).
  void setRowTexts(int row, const QStringList& texts);
  void clearRow(int row);
  // Empties `row` and every row below it.
  void clearRowsFrom(int row);
  void clear();

  // The active part: rows 1, 2, ... before the first row whose cell in `keyColumn` is empty
  // (with `blanksAreEmpty`, a cell of blanks counts as empty). Returns its row count.
  int activeRows(int keyColumn, bool blanksAreEmpty) const;

 private:
  static const QString& emptyCell();
  bool inRange(int row, int column) const { return row >= 1 && row <= rows_ && column >= 1 && column <= cols_; }
  QString& at(int row, int column) { return cells_[size_t((row - 1) * cols_ + column - 1)]; }
  const QString& at(int row, int column) const { return cells_[size_t((row - 1) * cols_ + column - 1)]; }

  const TableLayout* layout_;
  int rows_, cols_;
  std::vector<QString> cells_;
};

// True when `text` holds nothing but blanks (or nothing at all).
bool isBlank(const QString& text);
// A row is in use when a cell that is not a check box holds more than blanks.
bool rowInUse(const Table& table, int row);
// The first row after `row` that is in use, 0 when there is none.
int firstRowInUseAfter(const Table& table, int row);

// Row operations. `row` is the grid's current data row; a row outside 1..N changes nothing.
// Deletes the row: the rows below move up one, row N is emptied.
void Delete_Table_Row(int row, Table& table);
// Inserts an empty row: the row and those below move down one, what row N held is lost.
void Insert_Table_Row(int row, Table& table);

// The program-wide row copy buffer shared by all table windows.
QStringList& Copied_Row();
// Empties the buffer and fills it with cells 1..C-1 of the row.
void Copy_Table_Row(const Table& table, int row);

enum class PasteOutcome { Pasted, NotCopied, WrongCopy, Declined, NoRow };
// Pastes the buffer into the row, telling the user through `messages` in texts of `texts`:
// the copy flag of this table clear gives text 1102; a buffer that does not hold exactly C-1
// texts gives text 1101; a row in use (a non-check-box cell holding more than blanks) is
// overwritten only after the question of text 1100 is answered Yes.
PasteOutcome Paste_Table_Row(Table& table, int row, bool copyFlag, MessageService& messages, const TextTable& texts);

}  // namespace kv
