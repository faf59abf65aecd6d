#include "tables/ui/table_grid.h"

#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollBar>

#include "common/messages.h"
#include "text/text_ids.h"
#include "text/texts.h"
#include "project/workspace.h"
#include "common/atomicfile.h"
#include "common/whole_file.h"
#include "tables/layouts.h"
#include "tables/table_csv.h"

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

TableModel::TableModel(const TextTable& texts, const TableLayout& layout, QObject* parent)
    : QAbstractTableModel(parent), own_(std::make_unique<Table>(layout)), table_(own_.get()), texts_(texts) {}

TableModel::TableModel(const TextTable& texts, Table& table, QObject* parent)
    : QAbstractTableModel(parent), table_(&table), texts_(texts) {}

void TableModel::setHeaders(const QStringList& headers, const QStringList& hints) {
  headers_ = headers;
  hints_ = hints;
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TableModel::rowsChanged(int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, table_->rowCount());
  if (first > last) return;
  ++changes_;
  emit dataChanged(index(first - 1, 0), index(last - 1, columnCount() - 1));
  // A computed column depends on the rows above: the rows below follow.
  if (computed_ && last < table_->rowCount())
    emit dataChanged(index(last, computedColumn()), index(table_->rowCount() - 1, computedColumn()));
}

void TableModel::setComputedColumn(int headerText, int hintText, Computed text) {
  setComputedColumn(headerText, hintText, ComputedFull([text = std::move(text)](const Table& t, int row) {
                      return ComputedCell{text(t, row), {}, false};
                    }));
}

void TableModel::setRowHint(int column, RowHint hint) {
  rowHint_ = std::move(hint);
  rowHintColumn_ = column;
}

void TableModel::setComputedColumn(int headerText, int hintText, ComputedFull cell) {
  if (computed_) return;
  beginInsertColumns({}, table_->columnCount(), table_->columnCount());
  computed_ = std::move(cell);
  computedHeader_ = headerText;
  computedHint_ = hintText;
  endInsertColumns();
}

std::vector<QString> TableModel::cells() const {
  std::vector<QString> all;
  const int n = table_->rowCount(), c = table_->columnCount();
  all.reserve(size_t(n) * size_t(c - 1));
  for (int r = 1; r <= n; ++r)
    for (int k = 1; k < c; ++k) all.push_back(table_->cell(r, k));
  return all;
}

void TableModel::beginEdit() {
  if (editDepth_++ == 0) before_ = cells();
}

void TableModel::endEdit() {
  if (editDepth_ == 0 || --editDepth_ > 0) return;
  Step step;
  const int n = table_->rowCount(), c = table_->columnCount();
  size_t i = 0;
  for (int r = 1; r <= n; ++r)
    for (int k = 1; k < c; ++k, ++i) {
      const QString& now = table_->cell(r, k);
      if (now != before_[i]) step.push_back({int(i), std::move(before_[i]), now});
    }
  before_.clear();
  if (step.empty()) return;
  undo_.push_back(std::move(step));
  constexpr size_t kMaxSteps = 500;
  if (undo_.size() > kMaxSteps) undo_.erase(undo_.begin());
  redo_.clear();
  emit historyChanged();
}

QPoint TableModel::apply(const Step& step, bool forward) {
  const int width = table_->columnCount() - 1;
  int first = table_->rowCount() + 1, last = 0;
  QPoint at;
  for (const Change& ch : step) {
    const int row = ch.index / width + 1, column = ch.index % width + 1;
    table_->setCell(row, column, forward ? ch.after : ch.before);
    if (at.isNull()) at = QPoint(column, row);
    first = std::min(first, row);
    last = std::max(last, row);
  }
  rowsChanged(first, last);
  return at;
}

QPoint TableModel::undo() {
  if (undo_.empty()) return {};
  Step step = std::move(undo_.back());
  undo_.pop_back();
  const QPoint at = apply(step, false);
  redo_.push_back(std::move(step));
  emit historyChanged();
  return at;
}

QPoint TableModel::redo() {
  if (redo_.empty()) return {};
  Step step = std::move(redo_.back());
  redo_.pop_back();
  const QPoint at = apply(step, true);
  undo_.push_back(std::move(step));
  emit historyChanged();
  return at;
}

void TableModel::clearHistory() {
  undo_.clear();
  redo_.clear();
  emit historyChanged();
}

void TableModel::allChanged() { rowsChanged(1, table_->rowCount()); }

int TableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_->rowCount(); }

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : table_->columnCount() + (computed_ ? 1 : 0);
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row() + 1, column = index.column();
  auto rowHintOr = [&](const QString& own) -> QVariant {
    if (!own.isEmpty()) return own;
    const QString h = rowHint(row);
    return h.isEmpty() ? QVariant() : QVariant(h);
  };
  if (column == 0) {
    if (role == Qt::DisplayRole) return QString::number(row);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    if (role == Qt::ToolTipRole) return rowHintOr({});
    return {};
  }
  if (column == computedColumn()) {
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole: return computed_(*table_, row).text;
      case Qt::TextAlignmentRole: return int(computedAlignment_);
      case Qt::ForegroundRole:
        return computed_(*table_, row).warning ? QColor(0xC0, 0x00, 0x00) : QColor(0x50, 0x50, 0x50);
      case Qt::ToolTipRole: return rowHintOr(computed_(*table_, row).hint);
      default: return {};
    }
  }
  const QString& text = table_->cell(row, column);
  if (table_->layout().isCheckBox(column)) {
    if (role == Qt::CheckStateRole) return text == u"Y" ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::EditRole) return text;
    if (role == Qt::ToolTipRole) return rowHintOr({});
    return {};
  }
  switch (role) {
    case Qt::DisplayRole: return oneLine(text);
    case Qt::EditRole: return text;
    case Qt::ToolTipRole:
      if (text.contains(u'\n') || text.contains(u'\r')) return text;
      return rowHintOr({});
    default: return {};
  }
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || !isDataColumn(index.column())) return false;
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
  beginEdit();
  table_->setCell(row, column, text);
  endEdit();
  ++changes_;
  emit dataChanged(index, index);
  if (computed_) rowsChanged(row, row);
  return true;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) {
    if (section == computedColumn()) return texts_.at(computedHeader_);
    return section < headers_.size() ? headers_[section] : QString();
  }
  if (role == Qt::ToolTipRole && section >= 1) {
    const QString h = section == computedColumn() ? texts_.at(computedHint_) : hint(section);
    return h.isEmpty() ? QVariant() : QVariant(h);
  }
  return {};
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!isDataColumn(index.column())) return f;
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
  return QRect(option.rect.x() + (option.rect.width() - iw) / 2, option.rect.y() + (option.rect.height() - ih) / 2, iw,
               ih);
}

void TableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!grid_->tableModel()->isDataColumn(index.column()) || !grid_->layout().isCheckBox(index.column())) {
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
  // Drawn once for each look and kept: a grid shows hundreds of the same few boxes.
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  const QString key = QStringLiteral("kv-check-%1-%2-%3x%4-%5-%6")
                          .arg(quintptr(style))
                          .arg(int(box.state))
                          .arg(box.rect.width())
                          .arg(box.rect.height())
                          .arg(box.palette.cacheKey())
                          .arg(ratio);
  QPixmap picture;
  if (!QPixmapCache::find(key, &picture)) {
    picture = QPixmap(box.rect.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    QStyleOptionViewItem at = box;
    at.rect = QRect(QPoint(0, 0), box.rect.size());
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &at, &p, w);
    p.end();
    QPixmapCache::insert(key, picture);
  }
  painter->drawPixmap(box.rect.topLeft(), picture);
}

bool TableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
  if (!grid_->tableModel()->isDataColumn(index.column()) || !grid_->layout().isCheckBox(index.column()))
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
  if (!editor_ || !grid_->isEditing()) return;  // an editor the view has closed already
  QWidget* editor = editor_;
  editor_ = nullptr;
  emit commitData(editor);
  emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// ---- grid ----

TableGrid::TableGrid(Workspace& ws, const TextTable& texts, MessageService& messages, const TableLayout& layout,
                     QWidget* parent)
    : QTableView(parent),
      model_(new TableModel(texts, layout, this)),
      delegate_(new TableDelegate(this)),
      ws_(ws),
      texts_(texts),
      messages_(messages) {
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
  setSelectionMode(QAbstractItemView::ContiguousSelection);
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

void TableGrid::resetRows() {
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
  model_->clearHistory();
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
  for (int c = model_->table().columnCount() - 1; c >= 1; --c)
    if (!isColumnHidden(c)) return c;
  return 0;
}

void TableGrid::Delete_Table_Row(int row) {
  delegate_->finishEditing();
  model_->beginEdit();
  kv::Delete_Table_Row(row, table());
  model_->endEdit();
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
  kv::Copy_Table_Row(table(), row);
}

PasteOutcome TableGrid::Paste_Table_Row(int row, bool copyFlag) {
  delegate_->finishEditing();
  model_->beginEdit();
  const PasteOutcome out = kv::Paste_Table_Row(table(), row, copyFlag, messages_, texts_);
  model_->endEdit();
  if (out == PasteOutcome::Pasted) model_->rowsChanged(row, row);
  return out;
}

bool TableGrid::Table_Enter_Jump(int key) {
  if (!isEnter(key) || !workspace().enable_jump_field_tables) return false;
  int row = currentRow(), column = currentColumn();
  if (row >= 1 && column >= 1) {
    int next = column + 1;
    while (next < model_->columnCount() && (isColumnHidden(next) || !model_->isDataColumn(next))) ++next;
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
  } else if (model_->isDataColumn(column) && layout().isCheckBox(column)) {
    width = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + cellMargin;
  } else {
    for (int r = 1; r <= table().rowCount(); ++r) {
      const QString text =
          model_->isDataColumn(column) ? table().cell(r, column) : model_->index(r - 1, column).data().toString();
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
      // A number column keeps room for five digits (a PGN such as 61444).
      int floor = headerTextWidth(c);
      if (model_->isDataColumn(c) && isNumericColumn(layout(), c))
        floor = std::max(floor, fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 10);
      const int room = columnWidth(c) - floor;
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
  const QModelIndex i = currentIndex();
  if (i.isValid() && !isEditing()) {
    const int key = event->key();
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

QRect TableGrid::selectedBlock() const {
  QRect block;
  for (const QItemSelectionRange& r : selectionModel()->selection()) {
    const QRect part(QPoint(r.left(), r.top() + 1), QPoint(r.right(), r.bottom() + 1));
    block = block.isNull() ? part : block.united(part);
  }
  if (block.isNull()) {
    const QModelIndex i = currentIndex();
    if (i.isValid()) block = QRect(i.column(), i.row() + 1, 1, 1);
  }
  return block;
}

QList<int> TableGrid::blockColumns(const QRect& block) const {
  QList<int> columns;
  for (int c = std::max(block.left(), 1); c <= block.right() && c < model_->columnCount(); ++c)
    if (!isColumnHidden(c)) columns << c;
  return columns;
}

QString TableGrid::copyBlock() const {
  const QRect block = selectedBlock();
  if (block.isNull()) return {};
  const QList<int> columns = blockColumns(block);
  CellBlock cells;
  for (int r = block.top(); r <= block.bottom(); ++r) {
    QStringList row;
    for (int c : columns) {
      if (!model_->isDataColumn(c)) row << model_->index(r - 1, c).data().toString();
      else if (layout().isCheckBox(c))
        row << (model_->table().cell(r, c) == u"Y" ? QStringLiteral("Y") : QStringLiteral("N"));
      else row << model_->table().cell(r, c);
    }
    cells << row;
  }
  return blockToText(cells);
}

void TableGrid::deleteBlock() {
  delegate_->finishEditing();
  const QRect block = selectedBlock();
  if (block.isNull()) return;
  const bool single = block.width() == 1 && block.height() == 1;
  model_->beginEdit();
  for (int r = block.top(); r <= block.bottom(); ++r)
    for (int c : blockColumns(block)) {
      if (!model_->isDataColumn(c)) continue;
      if (!layout().isCheckBox(c)) table().setCell(r, c, QString());
      else if (!single) table().setCell(r, c, QStringLiteral("N"));  // a lone check box keeps its tick
    }
  model_->endEdit();
  model_->rowsChanged(block.top(), block.bottom());
}

void TableGrid::cutBlock() {
  QGuiApplication::clipboard()->setText(copyBlock());
  deleteBlock();
}

void TableGrid::pasteFromClipboard() {
  const PasteReport report = pasteText(QGuiApplication::clipboard()->text());
  if (!report.complete()) {
    messages_.warning(pasteReportText(texts_, report));
    setFocus(Qt::OtherFocusReason);
  }
}

namespace {

// Places pasted values into the table's cells and counts in the report what it placed and what it left out.
class CellPaster {
 public:
  CellPaster(TableModel& model, const TextTable& texts, PasteReport& report)
      : model_(model), texts_(texts), report_(report) {}

  // Takes `value` into one cell when the cell can hold it.
  void place(int row, int column, const QString& value) {
    ++report_.offered;
    if (!model_.isDataColumn(column)) {
      ++report_.readOnly;
      return;
    }
    if (const std::optional<QString> text = cellText(row, column, value)) {
      model_.table().setCell(row, column, *text);
      ++report_.pasted;
    }
  }

  // One value into every cell of the block; returns the last cell (column, row).
  QPoint fill(const QRect& block, const QList<int>& columns, const QString& value) {
    for (int r = block.top(); r <= block.bottom(); ++r)
      for (int c : columns) place(r, c, value);
    return QPoint(block.right(), block.bottom());
  }

  // The rows of values from row `top` on, over `columns`, values beyond the table counted as
  // left out; returns the last cell (column, row) that took a value, `last` when none did.
  QPoint rows(const CellBlock& cells, int top, const QList<int>& columns, QPoint last) {
    for (int i = 0; i < cells.size(); ++i) {
      const int row = top + i;
      const QStringList& values = cells[i];
      if (row > model_.table().rowCount()) {
        report_.offered += int(values.size());
        report_.belowLastRow += int(values.size());
        continue;
      }
      for (int j = 0; j < values.size(); ++j) {
        if (j >= columns.size()) {
          ++report_.offered;
          ++report_.pastLastColumn;
          continue;
        }
        place(row, columns[j], values[j]);
        last = QPoint(std::max(last.x(), columns[j]), row);
      }
    }
    return last;
  }

 private:
  // The text a data cell takes for `value` (check boxes take Y or N, lists one of their items),
  // or nothing with the refusal noted.
  std::optional<QString> cellText(int row, int column, const QString& value) {
    const ColumnSpec& col = model_.table().layout().column(column);
    auto header = [&] { return model_.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(); };
    if (col.editor == CellEditor::CheckBox) {
      const QString v = value.trimmed().toUpper();
      if (v == u"Y" || v == u"N") return v;
      if (v.isEmpty()) return QStringLiteral("N");
      report_.refused << texts_.at(Txt::RowItTakes).arg(row).arg(header(), value, QStringLiteral("Y, N"));
      return std::nullopt;
    }
    if (col.editor == CellEditor::List && !value.isEmpty() && !col.items.contains(value)) {
      report_.refused << texts_.at(Txt::RowItTakes).arg(row).arg(header(), value, col.items.join(QStringLiteral(", ")));
      return std::nullopt;
    }
    return value;
  }

  TableModel& model_;
  const TextTable& texts_;
  PasteReport& report_;
};

}  // namespace

PasteReport TableGrid::pasteText(const QString& text) {
  delegate_->finishEditing();
  PasteReport report;
  const CellBlock cells = blockFromText(text);
  const QRect selection = selectedBlock();
  if (cells.isEmpty() || selection.isNull()) return report;

  // The shown columns from the block's first one to the right.
  QList<int> columns;
  for (int c = std::max(selection.left(), 1); c < model_->columnCount(); ++c)
    if (!isColumnHidden(c)) columns << c;
  const int firstColumn = columns.isEmpty() ? selection.left() : columns.first();

  CellPaster paster(*model_, texts_, report);
  model_->beginEdit();
  const bool oneValue = cells.size() == 1 && cells.first().size() == 1;
  // One value fills the whole selected block.
  const QPoint last = oneValue && (selection.width() > 1 || selection.height() > 1)
                          ? paster.fill(selection, blockColumns(selection), cells.first().first())
                          : paster.rows(cells, selection.top(), columns, QPoint(firstColumn, selection.top()));
  model_->endEdit();
  model_->rowsChanged(selection.top(), last.y());
  // The pasted block stays selected.
  const QModelIndex topLeft = model_->index(selection.top() - 1, firstColumn);
  setCurrentIndex(topLeft);
  selectionModel()->select(QItemSelection(topLeft, model_->index(last.y() - 1, last.x())),
                           QItemSelectionModel::ClearAndSelect);
  return report;
}

QString TableGrid::pasteReportText(const TextTable& texts, const PasteReport& r) {
  QStringList lines{texts.at(Txt::PastedOfValuesNotPasted).arg(r.pasted).arg(r.offered)};
  if (r.belowLastRow) lines << texts.at(Txt::BelowTheLastRowOf).arg(r.belowLastRow);
  if (r.pastLastColumn) lines << texts.at(Txt::RightOfTheLastColumn).arg(r.pastLastColumn);
  if (r.readOnly) lines << texts.at(Txt::IntoAColumnWorkedOut).arg(r.readOnly);
  if (!r.refused.isEmpty()) {
    lines << texts.at(Txt::ThatTheirCellDoesNot).arg(r.refused.size());
    constexpr int kListed = 10;
    for (int i = 0; i < std::min<int>(kListed, int(r.refused.size())); ++i) lines << r.refused[i];
    if (r.refused.size() > kListed) lines << texts.at(Txt::AndMore_1246).arg(r.refused.size() - kListed);
  }
  return lines.join(u'\n');
}

void TableGrid::fillDown() {
  delegate_->finishEditing();
  const QRect block = selectedBlock();
  if (block.isNull()) return;
  int source = block.top(), first = block.top() + 1;
  if (block.height() == 1) {  // a single row takes the row above
    if (block.top() <= 1) return;
    source = block.top() - 1;
    first = block.top();
  }
  model_->beginEdit();
  for (int c : blockColumns(block)) {
    if (!model_->isDataColumn(c)) continue;
    const QString text = table().cell(source, c);
    for (int r = first; r <= block.bottom(); ++r) table().setCell(r, c, text);
  }
  model_->endEdit();
  model_->rowsChanged(first, block.bottom());
}

bool TableGrid::hasNumericColumn(const QRect& block) const {
  for (int c : blockColumns(block))
    if (isNumericColumn(layout(), c)) return true;
  return false;
}

bool TableGrid::fillSeries(qint64 start, qint64 step) {
  delegate_->finishEditing();
  const QRect block = selectedBlock();
  if (block.isNull() || !hasNumericColumn(block)) return false;
  model_->beginEdit();
  for (int c : blockColumns(block)) {
    if (!isNumericColumn(layout(), c)) continue;
    for (int r = block.top(); r <= block.bottom(); ++r)
      table().setCell(r, c, QString::number(start + qint64(r - block.top()) * step));
  }
  model_->endEdit();
  model_->rowsChanged(block.top(), block.bottom());
  return true;
}

void TableGrid::askSeries() {
  const QRect block = selectedBlock();
  if (block.isNull()) return;
  if (!hasNumericColumn(block)) {
    messages_.warning(texts_.at(Txt::SelectCellsOfANumeric));
    setFocus(Qt::OtherFocusReason);
    return;
  }
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("SeriesDialog"));
  dialog.setWindowTitle(QString(texts_.at(Txt::NumberSeries)).remove(QStringLiteral("...")));
  auto* form = new QFormLayout(&dialog);
  auto* first = new QSpinBox(&dialog);
  auto* step = new QSpinBox(&dialog);
  for (QSpinBox* box : {first, step}) box->setRange(-999999999, 999999999);
  bool numeric = false;
  for (int c : blockColumns(block)) {
    if (!isNumericColumn(layout(), c)) continue;
    const int value = table().cell(block.top(), c).trimmed().toInt(&numeric);
    if (numeric) first->setValue(value);
    break;
  }
  step->setValue(1);
  form->addRow(texts_.at(Txt::FirstNumber), first);
  form->addRow(texts_.at(Txt::Step), step);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(texts_.at(Txt::OK_103), &dialog);
  auto* cancel = new QPushButton(texts_.at(Txt::Cancel_104), &dialog);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  form->addRow(buttons);
  connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  if (dialog.exec() == QDialog::Accepted) fillSeries(first->value(), step->value());
  setFocus(Qt::OtherFocusReason);
}

bool TableGrid::find(const QString& text, bool forward) {
  if (text.isEmpty()) return false;
  QList<int> columns;
  for (int c = 1; c < model_->columnCount(); ++c)
    if (!isColumnHidden(c) && !(model_->isDataColumn(c) && layout().isCheckBox(c))) columns << c;
  if (columns.isEmpty()) return false;
  const int rows = table().rowCount();
  const qsizetype total = qsizetype(rows) * columns.size();
  // Cells are counted row by row over the searched columns; the search starts beside the current one.
  qsizetype at = 0;
  const QModelIndex cur = currentIndex();
  if (cur.isValid()) {
    const qsizetype k = columns.indexOf(cur.column());
    at = qsizetype(cur.row()) * columns.size() + std::max<qsizetype>(k, 0);
  } else {
    at = forward ? total - 1 : 0;
  }
  for (qsizetype n = 1; n <= total; ++n) {
    const qsizetype pos = ((at + (forward ? n : -n)) % total + total) % total;
    const int row = int(pos / columns.size()) + 1, column = columns[pos % columns.size()];
    const QString cell =
        model_->isDataColumn(column) ? table().cell(row, column) : model_->index(row - 1, column).data().toString();
    if (cell.contains(text, Qt::CaseInsensitive) ||
        (column == model_->rowHintColumn() && model_->rowHint(row).contains(text, Qt::CaseInsensitive))) {
      setCurrentCell(row, column);
      placeFindBar();
      return true;
    }
  }
  return false;
}

bool TableGrid::exportCsv(const QString& path) {
  delegate_->finishEditing();
  int rows = 0;
  for (int r = table().rowCount(); r >= 1 && rows == 0; --r)
    if (rowInUse(table(), r)) rows = r;
  QString error;
  if (!writeFileAtomic(path, tableToCsv(table(), rows), &error)) {
    messages_.error(error);
    return false;
  }
  return true;
}

bool TableGrid::importCsv(const QString& path) {
  delegate_->finishEditing();
  const WholeFile file = readWholeFile(path);
  if (!file) {
    messages_.error(QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.reason);
    return false;
  }
  Table read(layout());
  QString error;
  if (!tableFromCsv(file.bytes, read, texts_, &error)) {
    messages_.error(QDir::toNativeSeparators(path) + QStringLiteral(": ") + error);
    return false;
  }
  model_->beginEdit();
  for (int r = 1; r <= table().rowCount(); ++r) table().setRowTexts(r, read.rowTexts(r));
  model_->endEdit();
  model_->allChanged();
  setCurrentCell(1, firstVisibleColumn());
  return true;
}

void TableGrid::afterHistory(QPoint cell) {
  delegate_->finishEditing();
  if (cell.isNull()) return;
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

void TableGrid::showFind() {
  if (!findBar_) {
    findBar_ = new QFrame(this);
    findBar_->setObjectName(QStringLiteral("FindBar"));
    findBar_->setFrameShape(QFrame::StyledPanel);
    findBar_->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(findBar_);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    findEdit_ = new QLineEdit(findBar_);
    findEdit_->setObjectName(QStringLiteral("FindText"));
    findEdit_->setMinimumWidth(180);
    auto* previous = new QToolButton(findBar_);
    previous->setObjectName(QStringLiteral("FindPrevious"));
    previous->setArrowType(Qt::UpArrow);
    auto* next = new QToolButton(findBar_);
    next->setObjectName(QStringLiteral("FindNext"));
    next->setArrowType(Qt::DownArrow);
    auto* close = new QToolButton(findBar_);
    close->setObjectName(QStringLiteral("FindClose"));
    close->setText(QStringLiteral("\u00D7"));
    row->addWidget(findEdit_);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(close);
    auto go = [this](bool forward) {
      const bool found = find(findEdit_->text(), forward);
      const bool missing = !found && !findEdit_->text().isEmpty();
      findEdit_->setStyleSheet(missing ? QStringLiteral("background: #FFD8D8;") : QString());
      findEdit_->setToolTip(missing ? texts_.at(Txt::NotFound) : texts_.at(Txt::TextToFindInThe));
    };
    connect(next, &QToolButton::clicked, this, [go] { go(true); });
    connect(previous, &QToolButton::clicked, this, [go] { go(false); });
    connect(findEdit_, &QLineEdit::returnPressed, this,
            [this, go] { go(!(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)); });
    connect(close, &QToolButton::clicked, this, [this] {
      findBar_->hide();
      setFocus(Qt::OtherFocusReason);
    });
    findBar_->installEventFilter(this);
    findEdit_->installEventFilter(this);
    previous->setToolTip(texts_.at(Txt::PreviousMatchShiftF3));
    next->setToolTip(texts_.at(Txt::NextMatchF3));
    close->setToolTip(texts_.at(Txt::CloseTheFindBarEsc));
  }
  findEdit_->setPlaceholderText(QString(texts_.at(Txt::Find)).remove(QStringLiteral("...")));
  findEdit_->setToolTip(texts_.at(Txt::TextToFindInThe));
  findBar_->adjustSize();
  placeFindBar();
  findBar_->show();
  findBar_->raise();
  findEdit_->setFocus(Qt::ShortcutFocusReason);
  findEdit_->selectAll();
}

bool TableGrid::eventFilter(QObject* object, QEvent* event) {
  if ((object == findEdit_ || object == findBar_) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Escape closes the bar, not the window.
    if (key->key() == Qt::Key_Escape) {
      findBar_->hide();
      setFocus(Qt::OtherFocusReason);
      return true;
    }
    if (key->key() == Qt::Key_F3) {
      find(findEdit_->text(), !(key->modifiers() & Qt::ShiftModifier));
      return true;
    }
  }
  return QTableView::eventFilter(object, event);
}

void TableGrid::placeFindBar() {
  if (!findBar_) return;
  const QRect area = viewport()->geometry();
  const QSize size = findBar_->sizeHint();
  const int width = std::min(size.width(), area.width());
  const int x = std::max(area.left(), area.right() - width - 4);
  const QRect top(x, area.top() + 2, width, size.height());
  const QRect bottom(x, std::max(area.top(), area.bottom() - size.height() - 2), width, size.height());
  // At the top right, unless it would cover the current cell (the match just found).
  QRect cell = visualRect(currentIndex());
  cell.translate(area.topLeft());
  findBar_->setGeometry(cell.isValid() && cell.intersects(top) ? bottom : top);
}

void TableGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  placeFindBar();
}

void TableGrid::contextMenuEvent(QContextMenuEvent* event) {
  delegate_->finishEditing();
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("GridMenu"));
  const QRect block = selectedBlock();
  const bool any = !block.isNull();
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
  add(Txt::Paste, "Ctrl+V", any && !QGuiApplication::clipboard()->text().isEmpty(), [this] { pasteFromClipboard(); });
  add(Txt::Delete, "Del", any, [this] { deleteBlock(); });
  menu.addSeparator();
  add(Txt::FillDown, "Ctrl+D", any, [this] { fillDown(); });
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
  if (column != windowDoubleClickColumn_ && (model_->flags(index) & Qt::ItemIsEditable)) edit(index);
}

void TableGrid::onClicked(const QModelIndex& index) {
  if (!selectRowOnNumberClick_ || !index.isValid() || index.column() != 0) return;
  // QTableView::selectRow refuses in single-item selection; select the row's cells directly.
  const QItemSelection row(model_->index(index.row(), 0), model_->index(index.row(), model_->columnCount() - 1));
  selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
}

}  // namespace kv
