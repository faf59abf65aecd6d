// Pasting a block of text into the grid, and the message for a paste that left something out.
#include "tables/ui/table_grid.h"

#include <optional>

#include <QClipboard>
#include <QGuiApplication>

#include "common/messages.h"
#include "text/text_ids.h"
#include "text/texts.h"

namespace kv {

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

}  // namespace kv
