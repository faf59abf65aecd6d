/*
 * Sets up the model/view grid and routes every change to the table through it. Each constructor
 * builds a TableModel, either over a table of its own made from a layout or over a given table,
 * plus a TableDelegate, and then setUp installs both. Each row operation first finishes any open
 * editor, then runs the kv:: table function between beginEdit and endEdit so that it forms one
 * undo step, then tells the view which rows changed. Keys go first to the Enter jump, then to the
 * clipboard, history and find shortcuts while no editor is open, and the context menu offers the
 * same actions. Public rows are data rows 1..N, which are model rows 0..N-1.
 */
#include "tables/ui/table_grid.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "common/messages.h"
#include "project/workspace.h"
#include "tables/ui/table_grid_helpers.h"
#include "text/text_ids.h"
#include "text/texts.h"

namespace kv {

TableGrid::TableGrid(Workspace& ws, const TextTable& texts, MessageService& messages, const TableLayout& layout,
                     QWidget* parent)
    : QTableView(parent),
      model_(new TableModel(texts, layout, this)),
      delegate_(new TableDelegate(this)),
      ws_(ws),
      texts_(texts),
      messages_(messages) {
  // Runs after model_ and delegate_ both exist, because it installs them on the view.
  setUp();
}

TableGrid::TableGrid(Workspace& ws, const TextTable& texts, MessageService& messages, Table& table, QWidget* parent)
    : QTableView(parent),
      model_(new TableModel(texts, table, this)),
      delegate_(new TableDelegate(this)),
      ws_(ws),
      texts_(texts),
      messages_(messages) {
  setUp();
}

void TableGrid::setUp() {
  const TableLayout& layout = model_->table().layout();
  setModel(model_);
  setItemDelegate(delegate_);
  // Keeps the selection a single rectangle, which is the block that the block operations work on.
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // Editing opens on typing or on the platform's edit key; double clicks open editors through
  // onDoubleClicked instead.
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  setWordWrap(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  QHeaderView* v = verticalHeader();
  v->hide();
  v->setSectionResizeMode(QHeaderView::Fixed);
  // Fixed row height: the font's height plus 8 pixels.
  v->setDefaultSectionSize(fontMetrics().height() + 8);
  QHeaderView* h = horizontalHeader();
  h->setSectionResizeMode(QHeaderView::Interactive);
  h->setHighlightSections(false);
  h->setSectionsClickable(true);
  // Fitting a column is the header double-click's job, and only with the workspace's switch on.
  disconnect(h, &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
  connect(h, &QHeaderView::sectionHandleDoubleClicked, this, [this](int c) {
    // Both the resize handle and the section itself fit the column and report a double click on
    // header row 0, in that order.
    Table_Header_Auto_Size(0, c);
    emit cellDoubleClicked(0, c);
  });
  connect(h, &QHeaderView::sectionDoubleClicked, this, [this](int c) {
    Table_Header_Auto_Size(0, c);
    emit cellDoubleClicked(0, c);
  });
  connect(this, &QAbstractItemView::doubleClicked, this, &TableGrid::onDoubleClicked);
  connect(this, &QAbstractItemView::clicked, this, &TableGrid::onClicked);

  // Column 0, the numbering column, always stays shown; each data column follows its layout's
  // `shown` flag.
  for (int c = 1; c < layout.columnCount(); ++c) setColumnHidden(c, !layout.column(c).shown);
  setColumnWidth(0, 44);
}

void TableGrid::resetRows() {
  // The editor is finished before clearing, so an open editor cannot write into the emptied rows.
  delegate_->finishEditing();
  model_->table().clear();
  tableReloaded();
}

void TableGrid::tableReloaded() {
  delegate_->finishEditing();  // before the new rows: an open editor must not write into them
  model_->allChanged();
  showFromTop();
}

void TableGrid::showFromTop() {
  delegate_->finishEditing();
  // Clearing the history stops undo from reaching back into contents the grid no longer shows.
  model_->clearHistory();
  clearSelection();
  setCurrentCell(1, firstVisibleColumn());
  scrollToTop();
}

int TableGrid::currentRow() const {
  const QModelIndex i = currentIndex();
  // Model row 4 is data row 5; with no current cell the result is 0.
  return i.isValid() ? i.row() + 1 : 0;
}

int TableGrid::currentColumn() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.column() : 0;
}

void TableGrid::setCurrentCell(int row, int column) {
  // Out-of-range cells are ignored. Rows are checked against the table, columns against the model,
  // whose count includes a computed column.
  if (row < 1 || row > model_->table().rowCount() || column < 0 || column >= model_->columnCount()) return;
  const QModelIndex i = model_->index(row - 1, column);
  setCurrentIndex(i);
  scrollTo(i);
}

int TableGrid::firstVisibleColumn() const {
  // Starts at 1 so that the numbering column never counts; returns 0 when every column is hidden.
  for (int c = 1; c < model_->columnCount(); ++c)
    if (!isColumnHidden(c)) return c;
  return 0;
}

int TableGrid::lastVisibleColumn() const {
  // Counts down from the table's last data column, so a computed column is never returned; 0 when
  // none is shown.
  for (int c = model_->table().columnCount() - 1; c >= 1; --c)
    if (!isColumnHidden(c)) return c;
  return 0;
}

void TableGrid::Delete_Table_Row(int row) {
  delegate_->finishEditing();
  // beginEdit and endEdit turn the deletion into one undo step.
  model_->beginEdit();
  kv::Delete_Table_Row(row, table());
  model_->endEdit();
  // Every row from `row` down to the end shifts, so all of those rows are reported as changed.
  model_->rowsChanged(row, table().rowCount());
}

void TableGrid::Insert_Table_Row(int row) {
  delegate_->finishEditing();
  model_->beginEdit();
  kv::Insert_Table_Row(row, table());
  model_->endEdit();
  model_->rowsChanged(row, table().rowCount());
}

void TableGrid::Copy_Table_Row(int row) {
  delegate_->finishEditing();
  // Copying changes no cell, so it makes no undo step and sends no view update.
  kv::Copy_Table_Row(table(), row);
}

PasteOutcome TableGrid::Paste_Table_Row(int row, bool copyFlag) {
  delegate_->finishEditing();
  model_->beginEdit();
  const PasteOutcome out = kv::Paste_Table_Row(table(), row, copyFlag, messages_, texts_);
  model_->endEdit();
  // Only a paste that succeeded refreshes the row.
  if (out == PasteOutcome::Pasted) model_->rowsChanged(row, row);
  return out;
}

bool TableGrid::Table_Enter_Jump(int key) {
  if (!grid::isEnter(key) || !workspace().enable_jump_field_tables) return false;
  int row = currentRow(), column = currentColumn();
  // With no current cell, or with the numbering column current, nothing moves, but the key is
  // still consumed.
  if (row >= 1 && column >= 1) {
    int next = column + 1;
    while (next < model_->columnCount() && (isColumnHidden(next) || !model_->isDataColumn(next))) ++next;
    if (next >= model_->columnCount()) {
      next = firstVisibleColumn();
      // From the last row the jump wraps to row 1.
      row = row == table().rowCount() ? 1 : row + 1;
    }
    setCurrentCell(row, next);
  }
  return true;
}

void TableGrid::keyPressEvent(QKeyEvent* event) {
  // The Enter jump is checked before anything else.
  if (Table_Enter_Jump(event->key())) {
    event->accept();
    return;
  }
  const QModelIndex i = currentIndex();
  // The shortcuts apply only outside editing; otherwise the key goes on to the view.
  if (i.isValid() && !isEditing()) {
    const int key = event->key();
    // Stripping the keypad flag lets the keypad's Delete and Ctrl combinations count as the plain
    // keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    bool done = true;
    if (event->matches(QKeySequence::Copy)) {
      QGuiApplication::clipboard()->setText(copyBlock());
    } else if (event->matches(QKeySequence::Cut)) {
      cutBlock();
    } else if (event->matches(QKeySequence::Paste)) {
      pasteFromClipboard();
    } else if (key == Qt::Key_Delete && mods == Qt::NoModifier) {
      deleteBlock();
    } else if (event->matches(QKeySequence::Undo)) {
      undo();
    } else if (event->matches(QKeySequence::Redo) || (ctrl && key == Qt::Key_Y)) {
      redo();
    } else if (ctrl && key == Qt::Key_D) {
      fillDown();
    } else if (event->matches(QKeySequence::Find)) {
      showFind();
    } else if (key == Qt::Key_F3 && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
      // F3 searches the find field's text forward and Shift+F3 backward; with no text yet, the
      // find bar opens instead.
      if (findEdit_ && !findEdit_->text().isEmpty()) find(findEdit_->text(), mods == Qt::NoModifier);
      else showFind();
    } else {
      done = false;
    }
    if (done) {
      event->accept();
      return;
    }
  }
  QTableView::keyPressEvent(event);
}

void TableGrid::afterHistory(QPoint cell) {
  delegate_->finishEditing();
  // A null point, row 0 and column 0, means the step changed no cell; x is the column and y the
  // row.
  if (cell.isNull()) return;
  // A cell in a now hidden column is shown at the first shown column of its row.
  if (isColumnHidden(cell.x())) cell.setX(firstVisibleColumn());
  setCurrentCell(cell.y(), cell.x());
}

void TableGrid::undo() {
  delegate_->finishEditing();
  afterHistory(model_->undo());
}

void TableGrid::redo() {
  delegate_->finishEditing();
  afterHistory(model_->redo());
}

void TableGrid::contextMenuEvent(QContextMenuEvent* event) {
  delegate_->finishEditing();
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("GridMenu"));
  const QRect block = selectedBlock();
  const bool any = !block.isNull();
  // The shortcut set on an action is displayed in the menu; the keys themselves are handled in
  // keyPressEvent.
  auto add = [&](int text, const char* keys, bool enabled, auto slot) {
    QAction* a = menu.addAction(texts_.at(text), this, slot);
    a->setShortcut(QKeySequence(QLatin1String(keys)));
    a->setEnabled(enabled);
    return a;
  };
  add(Txt::Undo, "Ctrl+Z", model_->canUndo(), [this] { undo(); });
  add(Txt::Redo, "Ctrl+Y", model_->canRedo(), [this] { redo(); });
  menu.addSeparator();
  add(Txt::Cut, "Ctrl+X", any, [this] { cutBlock(); });
  add(Txt::Copy, "Ctrl+C", any, [this] { QGuiApplication::clipboard()->setText(copyBlock()); });
  // Paste needs both a block and text on the clipboard.
  add(Txt::Paste, "Ctrl+V", any && !QGuiApplication::clipboard()->text().isEmpty(), [this] { pasteFromClipboard(); });
  add(Txt::Delete, "Del", any, [this] { deleteBlock(); });
  menu.addSeparator();
  add(Txt::FillDown, "Ctrl+D", any, [this] { fillDown(); });
  // A number series is offered only when the block covers a numeric column.
  add(Txt::NumberSeries, "", any && hasNumericColumn(block), [this] { askSeries(); });
  menu.addSeparator();
  add(Txt::Find, "Ctrl+F", true, [this] { showFind(); });
  menu.addSeparator();
  add(Txt::ExportCSV, "", true, [this] {
    const QString path = QFileDialog::getSaveFileName(
        this, QString(texts_.at(Txt::ExportCSV)).remove(QStringLiteral("...")), QString(), texts_.at(Txt::CSVFilesCsv));
    if (!path.isEmpty()) exportCsv(path);
    setFocus(Qt::OtherFocusReason);
  });
  add(Txt::ImportCSV, "", true, [this] {
    const QString path = QFileDialog::getOpenFileName(
        this, QString(texts_.at(Txt::ImportCSV)).remove(QStringLiteral("...")), QString(), texts_.at(Txt::CSVFilesCsv));
    if (!path.isEmpty()) importCsv(path);
    setFocus(Qt::OtherFocusReason);
  });
  menu.exec(event->globalPos());
}

void TableGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // The view takes the focus back from a closing editor only when the editor holds the
  // application's focus. While the window is not the active one (a message box has just closed)
  // the editor is still the window's focus widget: take it back here too, or the window would
  // move its focus to the next button once the editor is gone.
  if (editor && !editor->hasFocus()) {
    const QWidget* focus = window()->focusWidget();
    if (focus && (focus == editor || editor->isAncestorOf(focus))) setFocus(Qt::OtherFocusReason);
  }
  QTableView::closeEditor(editor, hint);
}

void TableGrid::onDoubleClicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  const int row = index.row() + 1, column = index.column();
  emit cellDoubleClicked(row, column);
  // The signal goes out first. An inline editor then opens only for editable cells outside the
  // column whose double click belongs to the window.
  if (column != windowDoubleClickColumn_ && (model_->flags(index) & Qt::ItemIsEditable)) edit(index);
}

void TableGrid::onClicked(const QModelIndex& index) {
  // Acts only when the switch is on and the click is in the numbering column.
  if (!selectRowOnNumberClick_ || !index.isValid() || index.column() != 0) return;
  // QTableView::selectRow refuses in single-item selection; select the row's cells directly.
  const QItemSelection row(model_->index(index.row(), 0), model_->index(index.row(), model_->columnCount() - 1));
  selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
}

}  // namespace kv
