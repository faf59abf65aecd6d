/*
 * Shows a Table, owned or borrowed, to Qt views: model column 0 holds the row numbers, the table's
 * columns follow, and one computed column may be appended after them. Model row r - 1 is table row
 * r throughout. Cells change through setData, or through direct table edits that callers frame
 * with beginEdit and endEdit and then announce with rowsChanged; changes_ counts the
 * announcements. Multi-line text shows on one line with the full text as tooltip, and cells
 * without a tooltip of their own fall back to the row's hint.
 */
#include "tables/ui/table_grid.h"

#include <QColor>

#include "tables/ui/table_grid_helpers.h"
#include "text/texts.h"

namespace kv {

// Builds and owns a fresh table from the layout; the other constructor only points at a table the
// caller keeps alive.
TableModel::TableModel(const TextTable& texts, const TableLayout& layout, QObject* parent)
    : QAbstractTableModel(parent), own_(std::make_unique<Table>(layout)), table_(own_.get()), texts_(texts) {}

TableModel::TableModel(const TextTable& texts, Table& table, QObject* parent)
    : QAbstractTableModel(parent), table_(&table), texts_(texts) {}

void TableModel::setHeaders(const QStringList& headers, const QStringList& hints) {
  headers_ = headers;
  hints_ = hints;
  // Tells views that every horizontal header changed.
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// Clamps the range to rows 1..rowCount and does nothing when that leaves it empty; e.g. (0, 999)
// on 40 rows becomes 1..40, and (41, 50) emits nothing.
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

// Wraps a text-only function as a full computed cell with no hint and no warning.
void TableModel::setComputedColumn(int headerText, int hintText, Computed text) {
  setComputedColumn(headerText, hintText, ComputedFull([text = std::move(text)](const Table& t, int row) {
                      return ComputedCell{text(t, row), {}, false};
                    }));
}

void TableModel::setRowHint(int column, RowHint hint) {
  rowHint_ = std::move(hint);
  rowHintColumn_ = column;
}

// Only the first call has any effect; the column is inserted at model index table_->columnCount(),
// after every table column.
void TableModel::setComputedColumn(int headerText, int hintText, ComputedFull cell) {
  if (computed_) return;
  beginInsertColumns({}, table_->columnCount(), table_->columnCount());
  computed_ = std::move(cell);
  computedHeader_ = headerText;
  computedHint_ = hintText;
  endInsertColumns();
}

void TableModel::allChanged() { rowsChanged(1, table_->rowCount()); }

// A flat table: only the invalid root has rows, and the columns are counted the same way.
int TableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_->rowCount(); }

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : table_->columnCount() + (computed_ ? 1 : 0);
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row() + 1, column = index.column();
  // The cell's own text when non-empty, else the row's hint, else no tooltip.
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
      // The computed function runs again for each role a view asks for; nothing here keeps its
      // result.
      case Qt::EditRole: return computed_(*table_, row).text;
      case Qt::TextAlignmentRole: return int(computedAlignment_);
      case Qt::ForegroundRole:
        // Dark red marks a warning, grey any other computed text.
        return computed_(*table_, row).warning ? QColor(0xC0, 0x00, 0x00) : QColor(0x50, 0x50, 0x50);
      case Qt::ToolTipRole: return rowHintOr(computed_(*table_, row).hint);
      default: return {};
    }
  }
  const QString& text = table_->cell(row, column);
  // A check box shows no text: it is checked only when the cell holds exactly Y, and its edit
  // value is the raw text.
  if (table_->layout().isCheckBox(column)) {
    if (role == Qt::CheckStateRole) return text == u"Y" ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::EditRole) return text;
    if (role == Qt::ToolTipRole) return rowHintOr({});
    return {};
  }
  switch (role) {
    case Qt::DisplayRole: return grid::oneLine(text);
    case Qt::EditRole: return text;
    case Qt::ToolTipRole:
      // A multi-line cell gives its full text as tooltip in place of the row hint, since the
      // display shows it on one line.
      if (text.contains(u'\n') || text.contains(u'\r')) return text;
      return rowHintOr({});
    default: return {};
  }
}

// Only data columns take values: a check state becomes Y or N, an edit value its string, and any
// other role is refused. An unchanged value returns true with no undo step and no signal.
// Otherwise the change becomes its own undo step, unless an outer beginEdit is open.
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
  // Refreshes the computed cells of this row and the rows below, which rowsChanged also counts in
  // changes_.
  if (computed_) rowsChanged(row, row);
  return true;
}

// Only horizontal headers have text; tooltips start at column 1, so the row-number header has
// none.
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
  // Computed and row-number cells can be selected but not edited; check boxes are checkable rather
  // than editable.
  if (!isDataColumn(index.column())) return f;
  if (table_->layout().isCheckBox(index.column())) return f | Qt::ItemIsUserCheckable;
  return f | Qt::ItemIsEditable;
}

}  // namespace kv
