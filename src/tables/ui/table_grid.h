#pragma once
// The grid of the table windows: a model/view table over a kv::Table with the numbering column,
// the four editor kinds, hidden columns, header hints, the Enter jump and the header auto-size.
#include <functional>
#include <memory>

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include "tables/table.h"

namespace kv {

struct Workspace;

// Model row i is data row i + 1; model column c is real column c (0 = numbering).
class TableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // A model over a table of its own, or over `table` (not owned; it must outlive the model).
  explicit TableModel(const TableLayout& layout, QObject* parent = nullptr);
  explicit TableModel(Table& table, QObject* parent = nullptr);

  Table& table() { return *table_; }
  const Table& table() const { return *table_; }
  // Header texts of columns 0..C-1 and hints of columns 1..C-1 (entry c - 1 for column c).
  void setHeaders(const QStringList& headers, const QStringList& hints);
  QString hint(int column) const { return column >= 1 && column <= hints_.size() ? hints_[column - 1] : QString(); }

  // Tells the views that data rows first..last changed.
  void rowsChanged(int first, int last);
  void allChanged();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::unique_ptr<Table> own_;
  Table* table_;
  QStringList headers_, hints_;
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
  explicit TableGrid(const TableLayout& layout, QWidget* parent = nullptr);
  // A grid over `table` (not owned).
  explicit TableGrid(Table& table, QWidget* parent = nullptr);

  TableModel* tableModel() const { return model_; }
  Table& table() { return model_->table(); }
  const TableLayout& layout() const { return model_->table().layout(); }

  // The switches come from this workspace (the program's one by default).
  void setWorkspace(Workspace* ws) { ws_ = ws; }
  Workspace& workspace() const;

  // Gives the grid its header texts and hints (Set_Lang of the window).
  void setHeaders(const QStringList& headers, const QStringList& hints) { model_->setHeaders(headers, hints); }
  // Empties every data cell (the numbering column numbers itself) and moves to row 1.
  void resetRows();
  // After the table was filled anew behind the grid's back: shows it from row 1.
  void tableReloaded();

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
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  void setUp();
  void onDoubleClicked(const QModelIndex& index);
  void onClicked(const QModelIndex& index);

  TableModel* model_;
  TableDelegate* delegate_;
  Workspace* ws_ = nullptr;
  bool selectRowOnNumberClick_ = false;
  int windowDoubleClickColumn_ = -1;
};

}  // namespace kv
