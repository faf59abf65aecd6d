#pragma once
// The grid of the table windows: a model/view table over a kv::Table with the numbering column,
// the four editor kinds, hidden columns, header hints, the Enter jump and the header auto-size.
// The model is in table_model*.cpp, the delegate in table_delegate.cpp, and the grid's parts in
// table_grid_<concern>.cpp (block operations, paste, find, CSV, column widths).
#include <functional>
#include <memory>

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include "tables/block_text.h"
#include "tables/table.h"

class QFrame;
class QLineEdit;

namespace kv {

class MessageService;
class TextTable;
struct Workspace;

// Model row i is data row i + 1; model column c is real column c (0 = numbering).
class TableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // A model over a table of its own, or over `table` (not owned; it must outlive the model).
  // The computed column's header and hint are worded from `texts`.
  TableModel(const TextTable& texts, const TableLayout& layout, QObject* parent = nullptr);
  TableModel(const TextTable& texts, Table& table, QObject* parent = nullptr);

  Table& table() { return *table_; }
  const Table& table() const { return *table_; }
  // Header texts of columns 0..C-1 and hints of columns 1..C-1 (entry c - 1 for column c).
  void setHeaders(const QStringList& headers, const QStringList& hints);
  QString hint(int column) const { return column >= 1 && column <= hints_.size() ? hints_[column - 1] : QString(); }

  // Tells the views that data rows first..last changed.
  void rowsChanged(int first, int last);
  // Counts the changes told to the views (edits, undo and redo, reloads): the table is as it was
  // as long as the count is.
  quint64 changeCount() const { return changes_; }
  void allChanged();

  // A read-only column after the table's last one, worked out from the table row by row (its
  // text for data row r); header and hint are text numbers. Shown, copied and found like the others.
  using Computed = std::function<QString(const Table&, int row)>;
  void setComputedColumn(int headerText, int hintText, Computed text);
  // The same with a hint of its own for each cell, and cells that need attention shown in red.
  struct ComputedCell {
    QString text, hint;
    bool warning = false;
  };
  using ComputedFull = std::function<ComputedCell(const Table&, int row)>;
  void setComputedColumn(int headerText, int hintText, ComputedFull cell);
  // Centred by default; texts of several words read better from the left.
  void setComputedAlignment(Qt::Alignment a) { computedAlignment_ = a; }
  bool hasComputedColumn() const { return bool(computed_); }
  ComputedCell computedCell(int row) const { return computed_ ? computed_(*table_, row) : ComputedCell{}; }
  // The hint of a whole row, worked out from its cells (the name of a frame's parameter group):
  // the hint of every cell of the row that has none of its own; Find takes it as part of `column`.
  using RowHint = std::function<QString(const Table&, int row)>;
  void setRowHint(int column, RowHint hint);
  QString rowHint(int row) const { return rowHint_ ? rowHint_(*table_, row) : QString(); }
  int rowHintColumn() const { return rowHint_ ? rowHintColumn_ : -1; }
  int computedColumn() const { return hasComputedColumn() ? table_->columnCount() : -1; }
  int computedHeaderText() const { return computedHeader_; }
  int computedHintText() const { return computedHint_; }
  bool isDataColumn(int column) const { return column >= 1 && column < table_->columnCount(); }

  // The edit history. Every change between the outermost beginEdit and its endEdit is one step
  // to undo; setData and the grid's row and block operations make their own steps.
  void beginEdit();
  void endEdit();
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  // Undoes or redoes one step; returns the first cell it changed (row 0 when there was none).
  QPoint undo();
  QPoint redo();
  void clearHistory();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  void historyChanged();

 private:
  struct Change {
    int index;  // (row - 1) * (C - 1) + column - 1
    QString before, after;
  };
  using Step = std::vector<Change>;
  std::vector<QString> cells() const;
  QPoint apply(const Step& step, bool forward);

  std::unique_ptr<Table> own_;
  Table* table_;
  QStringList headers_, hints_;
  ComputedFull computed_;
  const TextTable& texts_;
  int computedHeader_ = -1, computedHint_ = -1;
  Qt::Alignment computedAlignment_ = Qt::AlignCenter;
  RowHint rowHint_;
  int rowHintColumn_ = -1;
  int editDepth_ = 0;
  quint64 changes_ = 0;
  std::vector<QString> before_;
  std::vector<Step> undo_, redo_;
};

// What a paste could not place.
struct PasteReport {
  int offered = 0, pasted = 0;
  int belowLastRow = 0;    // values for rows past the table's end
  int pastLastColumn = 0;  // values right of the last shown column
  int readOnly = 0;        // values for a computed column
  QStringList refused;     // "row, column: value" of values a cell does not take
  bool complete() const { return pasted == offered; }
};

class TableGrid;

class TableDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit TableDelegate(TableGrid* grid);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Commits and closes the open editor, if any.
  void finishEditing();

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  QRect checkRect(const QStyleOptionViewItem& option) const;
  TableGrid* grid_;
  mutable QPointer<QWidget> editor_;
};

class TableGrid : public QTableView {
  Q_OBJECT
 public:
  TableGrid(Workspace& ws, const TextTable& texts, MessageService& messages, const TableLayout& layout,
            QWidget* parent = nullptr);
  // A grid over `table` (not owned).
  TableGrid(Workspace& ws, const TextTable& texts, MessageService& messages, Table& table, QWidget* parent = nullptr);

  TableModel* tableModel() const { return model_; }
  Table& table() { return model_->table(); }
  const TableLayout& layout() const { return model_->table().layout(); }

  // The workspace whose switches the grid follows (Enter jump, header double-click).
  Workspace& workspace() const { return ws_; }

  // Gives the grid its header texts and hints (Set_Lang of the window).
  void setHeaders(const QStringList& headers, const QStringList& hints) { model_->setHeaders(headers, hints); }
  // Empties every data cell (the numbering column numbers itself) and moves to row 1.
  void resetRows();
  // After the table was filled anew behind the grid's back: shows it from row 1.
  void tableReloaded();
  // Shows the table as it stands from row 1 again, with nothing selected and no history.
  void showFromTop();

  // The current data row (1..N) and real column, 0 when there is none.
  int currentRow() const;
  int currentColumn() const;
  void setCurrentCell(int row, int column);
  // The first and last shown data columns.
  int firstVisibleColumn() const;
  int lastVisibleColumn() const;

  // Row operations on this grid's table; the view follows.
  void Delete_Table_Row(int row);
  void Insert_Table_Row(int row);
  void Copy_Table_Row(int row);
  PasteOutcome Paste_Table_Row(int row, bool copyFlag);

  // The selected block (data rows and model columns), the current cell when nothing is selected.
  QRect selectedBlock() const;
  // The shown data columns of the block, left to right (the numbering column is never part of it).
  QList<int> blockColumns(const QRect& block) const;
  // The block's shown cells as text, check boxes as Y/N.
  QString copyBlock() const;
  // Empties the block's data cells (check boxes of a block larger than one cell are cleared to N).
  void deleteBlock();
  // Places `text` from the block's top-left cell, over shown columns; a single value fills the
  // whole selected block. Cells take a value whole or not at all.
  PasteReport pasteText(const QString& text);
  // The message for a paste that left something out.
  static QString pasteReportText(const TextTable& texts, const PasteReport& report);
  // The block's first row copied into the rows below it; a single row takes the row above.
  void fillDown();
  // Numbers start, start + step, ... down the block's numeric columns; false when it has none.
  bool fillSeries(qint64 start, qint64 step);
  bool hasNumericColumn(const QRect& block) const;
  // The next (or previous) cell after the current one whose text holds `text` (any case), over
  // the shown columns; wraps around. False when there is none.
  bool find(const QString& text, bool forward);
  void undo();
  void redo();
  // The table as CSV down to its last row in use, and the table replaced by a CSV file's rows
  // (one step to undo); false with the reason told when the file cannot be written or read.
  bool exportCsv(const QString& path);
  bool importCsv(const QString& path);
  // Opens the find bar over the grid.
  void showFind();
  QLineEdit* findField() const { return findEdit_; }

  // With the workspace's Enter jump on and `key` Enter or Return: moves the current cell to the
  // next shown column, from the last to the first shown data column of the next row, from the
  // last row to row 1, and returns true (the key is consumed, also when nothing moved).
  // Otherwise returns false and the key goes on.
  bool Table_Enter_Jump(int key);
  // With the workspace's auto-size on and `row` the header row (0): fits `column` to its
  // widest text.
  void Table_Header_Auto_Size(int row, int column);
  // Narrows the shown data columns, the widest first and never below what their header texts
  // need, until all of them fit the grid's width without a horizontal scroll bar.
  void fitColumnsToWidth();
  // The width the header text of `column` needs.
  int headerTextWidth(int column) const;

  // A single click in the numbering column selects the whole row.
  void setSelectRowOnNumberClick(bool on) { selectRowOnNumberClick_ = on; }
  // Columns whose double-click belongs to the window (no inline editor opens).
  void setWindowDoubleClickColumn(int column) { windowDoubleClickColumn_ = column; }
  bool isEditing() const { return state() == QAbstractItemView::EditingState; }
  // Commits an open editor, so that buttons and OK see every typed text.
  void commitEditor() { delegate_->finishEditing(); }

 signals:
  // A double click on a cell; row 0 is the header row. Sent after the auto-size.
  void cellDoubleClicked(int row, int column);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* object, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  void setUp();
  void onDoubleClicked(const QModelIndex& index);
  void onClicked(const QModelIndex& index);
  void askSeries();
  void buildFindBar();
  void placeFindBar();
  void afterHistory(QPoint cell);
  void cutBlock();
  void pasteFromClipboard();

  TableModel* model_;
  TableDelegate* delegate_;
  Workspace& ws_;
  const TextTable& texts_;
  MessageService& messages_;
  bool selectRowOnNumberClick_ = false;
  int windowDoubleClickColumn_ = -1;
  QFrame* findBar_ = nullptr;
  QLineEdit* findEdit_ = nullptr;
};

}  // namespace kv
