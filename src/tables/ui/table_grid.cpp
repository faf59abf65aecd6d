#include "tables/ui/table_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "shell/workspace.h"

namespace kv {

namespace {

const char* const kShownText = "kvShownText";  // the text an editor started with

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// A cell text on one line: line breaks show as a return sign.
QString oneLine(const QString& text) {
  if (!text.contains(u'\n') && !text.contains(u'\r')) return text;
  QString s = text;
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\u21B5"));
  s.replace(u'\n', QChar(0x21B5));
  s.replace(u'\r', QChar(0x21B5));
  return s;
}

}  // namespace

// ---- model ----

TableModel::TableModel(const TableLayout& layout, QObject* parent)
    : QAbstractTableModel(parent), own_(std::make_unique<Table>(layout)), table_(own_.get()) {}

TableModel::TableModel(Table& table, QObject* parent) : QAbstractTableModel(parent), table_(&table) {}

void TableModel::setHeaders(const QStringList& headers, const QStringList& hints) {
  headers_ = headers;
  hints_ = hints;
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TableModel::rowsChanged(int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, table_->rowCount());
  if (first > last) return;
  emit dataChanged(index(first - 1, 0), index(last - 1, columnCount() - 1));
}

void TableModel::allChanged() { rowsChanged(1, table_->rowCount()); }

int TableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_->rowCount(); }

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : table_->columnCount();
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row() + 1, column = index.column();
  if (column == 0) {
    if (role == Qt::DisplayRole) return QString::number(row);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
  }
  const QString& text = table_->cell(row, column);
  if (table_->layout().isCheckBox(column)) {
    if (role == Qt::CheckStateRole) return text == u"Y" ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::EditRole) return text;
    return {};
  }
  switch (role) {
    case Qt::DisplayRole: return oneLine(text);
    case Qt::EditRole: return text;
    case Qt::ToolTipRole:
      if (text.contains(u'\n') || text.contains(u'\r')) return text;
      return {};
    default: return {};
  }
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() == 0) return false;
  const int row = index.row() + 1, column = index.column();
  QString text;
  if (role == Qt::CheckStateRole) {
    text = value.toInt() == Qt::Checked ? QStringLiteral("Y") : QStringLiteral("N");
  } else if (role == Qt::EditRole) {
    text = value.toString();
  } else {
    return false;
  }
  if (table_->cell(row, column) == text) return true;
  table_->setCell(row, column, text);
  emit dataChanged(index, index);
  return true;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return section < headers_.size() ? headers_[section] : QString();
  if (role == Qt::ToolTipRole && section >= 1) {
    const QString h = hint(section);
    return h.isEmpty() ? QVariant() : QVariant(h);
  }
  return {};
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == 0) return f;
  if (table_->layout().isCheckBox(index.column())) return f | Qt::ItemIsUserCheckable;
  return f | Qt::ItemIsEditable;
}

// ---- delegate ----

TableDelegate::TableDelegate(TableGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* TableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  const ColumnSpec& col = grid_->layout().column(index.column());
  QWidget* editor;
  if (col.editor == CellEditor::List || col.editor == CellEditor::EditableList) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(col.editor == CellEditor::EditableList);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(col.items);
    editor = combo;
  } else {
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    editor = edit;
  }
  editor->setObjectName(QStringLiteral("CellEditor"));
  editor_ = editor;
  return editor;
}

void TableDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QString text = index.data(Qt::EditRole).toString();
  QString shown;
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    if (combo->isEditable()) {
      combo->setEditText(text);
      shown = combo->currentText();
    } else {
      combo->setCurrentIndex(combo->findText(text));
      shown = combo->currentIndex() < 0 ? QString() : combo->currentText();
    }
  } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    edit->setText(text);
    shown = edit->text();
  }
  editor->setProperty(kShownText, shown);
}

void TableDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  QString text;
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    if (!combo->isEditable() && combo->currentIndex() < 0) return;  // nothing chosen
    text = combo->currentText();
  } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    text = edit->text();
  }
  // An editor left unchanged writes nothing back, so a text it cannot show whole (a template of
  // several lines, a value that is not one of the list's items) stays exactly as it was.
  if (text == editor->property(kShownText).toString()) return;
  model->setData(index, text, Qt::EditRole);
}

QRect TableDelegate::checkRect(const QStyleOptionViewItem& option) const {
  const QWidget* w = option.widget;
  QStyle* style = w ? w->style() : QApplication::style();
  const int iw = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, w);
  const int ih = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, w);
  return QRect(option.rect.x() + (option.rect.width() - iw) / 2, option.rect.y() + (option.rect.height() - ih) / 2,
               iw, ih);
}

void TableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (index.column() == 0 || !grid_->layout().isCheckBox(index.column())) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // A check box centred in its cell.
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QWidget* w = option.widget;
  QStyle* style = w ? w->style() : QApplication::style();
  opt.text.clear();
  opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
  QStyleOptionViewItem box = option;
  box.rect = checkRect(option);
  box.state &= ~QStyle::State_HasFocus;
  box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
  style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, w);
}

bool TableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
  if (index.column() == 0 || !grid_->layout().isCheckBox(index.column()))
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  bool toggle = false;
  switch (event->type()) {
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(event);
      toggle = me->button() == Qt::LeftButton && checkRect(option).contains(me->position().toPoint());
      break;
    }
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(event);
      return checkRect(option).contains(me->position().toPoint());  // eaten: no second toggle
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      toggle = key == Qt::Key_Space || key == Qt::Key_Select;
      break;
    }
    default: break;
  }
  if (!toggle) return false;
  const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
  return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool TableDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(object);
  if (editor && event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event)->key()) &&
      grid_->workspace().enable_jump_field_tables) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    grid_->Table_Enter_Jump(key);
    return true;
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

void TableDelegate::finishEditing() {
  if (!editor_) return;
  QWidget* editor = editor_;
  editor_ = nullptr;
  emit commitData(editor);
  emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// ---- grid ----

TableGrid::TableGrid(const TableLayout& layout, QWidget* parent)
    : QTableView(parent), model_(new TableModel(layout, this)), delegate_(new TableDelegate(this)) {
  setUp();
}

TableGrid::TableGrid(Table& table, QWidget* parent)
    : QTableView(parent), model_(new TableModel(table, this)), delegate_(new TableDelegate(this)) {
  setUp();
}

void TableGrid::setUp() {
  const TableLayout& layout = model_->table().layout();
  setModel(model_);
  setItemDelegate(delegate_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  setWordWrap(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  QHeaderView* v = verticalHeader();
  v->hide();
  v->setSectionResizeMode(QHeaderView::Fixed);
  v->setDefaultSectionSize(fontMetrics().height() + 8);
  QHeaderView* h = horizontalHeader();
  h->setSectionResizeMode(QHeaderView::Interactive);
  h->setHighlightSections(false);
  h->setSectionsClickable(true);
  // Fitting a column is the header double-click's job, and only with the workspace's switch on.
  disconnect(h, &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
  connect(h, &QHeaderView::sectionHandleDoubleClicked, this, [this](int c) {
    Table_Header_Auto_Size(0, c);
    emit cellDoubleClicked(0, c);
  });
  connect(h, &QHeaderView::sectionDoubleClicked, this, [this](int c) {
    Table_Header_Auto_Size(0, c);
    emit cellDoubleClicked(0, c);
  });
  connect(this, &QAbstractItemView::doubleClicked, this, &TableGrid::onDoubleClicked);
  connect(this, &QAbstractItemView::clicked, this, &TableGrid::onClicked);

  for (int c = 1; c < layout.columnCount(); ++c) setColumnHidden(c, !layout.column(c).shown);
  setColumnWidth(0, 44);
}

Workspace& TableGrid::workspace() const { return ws_ ? *ws_ : kv::workspace(); }

void TableGrid::resetRows() {
  delegate_->finishEditing();
  model_->table().clear();
  tableReloaded();
}

void TableGrid::tableReloaded() {
  delegate_->finishEditing();
  model_->allChanged();
  clearSelection();
  setCurrentCell(1, firstVisibleColumn());
  scrollToTop();
}

int TableGrid::currentRow() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() + 1 : 0;
}

int TableGrid::currentColumn() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.column() : 0;
}

void TableGrid::setCurrentCell(int row, int column) {
  if (row < 1 || row > model_->table().rowCount() || column < 0 || column >= model_->columnCount()) return;
  const QModelIndex i = model_->index(row - 1, column);
  setCurrentIndex(i);
  scrollTo(i);
}

int TableGrid::firstVisibleColumn() const {
  for (int c = 1; c < model_->columnCount(); ++c)
    if (!isColumnHidden(c)) return c;
  return 0;
}

int TableGrid::lastVisibleColumn() const {
  for (int c = model_->columnCount() - 1; c >= 1; --c)
    if (!isColumnHidden(c)) return c;
  return 0;
}

void TableGrid::Delete_Table_Row(int row) {
  delegate_->finishEditing();
  kv::Delete_Table_Row(row, table());
  model_->rowsChanged(row, table().rowCount());
}

void TableGrid::Insert_Table_Row(int row) {
  delegate_->finishEditing();
  kv::Insert_Table_Row(row, table());
  model_->rowsChanged(row, table().rowCount());
}

void TableGrid::Copy_Table_Row(int row) {
  delegate_->finishEditing();
  kv::Copy_Table_Row(table(), row);
}

PasteOutcome TableGrid::Paste_Table_Row(int row, bool copyFlag) {
  delegate_->finishEditing();
  const PasteOutcome out = kv::Paste_Table_Row(table(), row, copyFlag);
  if (out == PasteOutcome::Pasted) model_->rowsChanged(row, row);
  return out;
}

bool TableGrid::Table_Enter_Jump(int key) {
  if (!isEnter(key) || !workspace().enable_jump_field_tables) return false;
  int row = currentRow(), column = currentColumn();
  if (row >= 1 && column >= 1) {
    int next = column + 1;
    while (next < model_->columnCount() && isColumnHidden(next)) ++next;
    if (next >= model_->columnCount()) {
      next = firstVisibleColumn();
      row = row == table().rowCount() ? 1 : row + 1;
    }
    setCurrentCell(row, next);
  }
  return true;
}

void TableGrid::Table_Header_Auto_Size(int row, int column) {
  if (!workspace().Double_Click_Auto_Size || row != 0 || column < 0 || column >= model_->columnCount()) return;
  const QFontMetrics cellFont(font());
  const int cellMargin = (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) * 2;
  int width = 0;
  if (column == 0) {
    width = cellFont.horizontalAdvance(QString::number(table().rowCount())) + cellMargin;
  } else if (layout().isCheckBox(column)) {
    width = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + cellMargin;
  } else {
    for (int r = 1; r <= table().rowCount(); ++r) {
      const QString& text = table().cell(r, column);
      if (!text.isEmpty()) width = std::max(width, cellFont.horizontalAdvance(oneLine(text)) + cellMargin);
    }
  }
  const QString header = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  const int headerMargin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) * 2;
  width = std::max(width, QFontMetrics(horizontalHeader()->font()).horizontalAdvance(header) + headerMargin);
  setColumnWidth(column, width);
}

int TableGrid::headerTextWidth(int column) const {
  const QString header = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) * 2;
  return QFontMetrics(horizontalHeader()->font()).horizontalAdvance(header) + margin;
}

void TableGrid::fitColumnsToWidth() {
  const int available = width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width();
  int total = 0;
  for (int c = 0; c < model_->columnCount(); ++c)
    if (!isColumnHidden(c)) total += columnWidth(c);
  while (total > available) {
    // One pixel at a time from the column with the most room beyond its header text.
    int best = -1, bestRoom = 0;
    for (int c = 1; c < model_->columnCount(); ++c) {
      if (isColumnHidden(c)) continue;
      const int room = columnWidth(c) - headerTextWidth(c);
      if (room > bestRoom) best = c, bestRoom = room;
    }
    if (best < 0) return;  // every header needs its whole width
    setColumnWidth(best, columnWidth(best) - 1);
    --total;
  }
}

void TableGrid::keyPressEvent(QKeyEvent* event) {
  if (Table_Enter_Jump(event->key())) {
    event->accept();
    return;
  }
  // Delete empties a cell; the clipboard keys copy and paste one cell's text.
  const QModelIndex i = currentIndex();
  if (i.isValid() && !isEditing()) {
    const bool editable = model_->flags(i) & Qt::ItemIsEditable;
    if (event->matches(QKeySequence::Copy)) {
      QGuiApplication::clipboard()->setText(i.data(Qt::EditRole).toString());
      event->accept();
      return;
    }
    if (editable && event->matches(QKeySequence::Paste)) {
      QString text = QGuiApplication::clipboard()->text();
      // A single line copied from another program usually ends with a line break: drop it.
      if (text.endsWith(u'\n') && text.count(u'\n') == 1) text.chop(text.endsWith(QStringLiteral("\r\n")) ? 2 : 1);
      model_->setData(i, text, Qt::EditRole);
      event->accept();
      return;
    }
    if (editable && event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
      model_->setData(i, QString(), Qt::EditRole);
      event->accept();
      return;
    }
  }
  QTableView::keyPressEvent(event);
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
  if (column != windowDoubleClickColumn_ && (model_->flags(index) & Qt::ItemIsEditable)) edit(index);
}

void TableGrid::onClicked(const QModelIndex& index) {
  if (!selectRowOnNumberClick_ || !index.isValid() || index.column() != 0) return;
  // QTableView::selectRow refuses in single-item selection; select the row's cells directly.
  const QItemSelection row(model_->index(index.row(), 0), model_->index(index.row(), model_->columnCount() - 1));
  selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
}

}  // namespace kv
