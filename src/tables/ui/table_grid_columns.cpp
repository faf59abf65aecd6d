// Column widths: the header double-click's fit and fitting all columns to the grid's width.
#include "tables/ui/table_grid.h"

#include <QHeaderView>
#include <QScrollBar>

#include "project/workspace.h"
#include "tables/layouts.h"
#include "tables/ui/table_grid_helpers.h"

namespace kv {

// Acts only when the workspace option is on, the click is on header row 0 and the column is in
// range. The width is the widest of the content and the header text, each with its own margins:
// column 0 measures the row count's digits, a check box column the indicator, and any other column
// its widest non-empty cell drawn on one line.
void TableGrid::Table_Header_Auto_Size(int row, int column) {
  if (!workspace().Double_Click_Auto_Size || row != 0 || column < 0 || column >= model_->columnCount()) return;
  const QFontMetrics cellFont(font());
  // A margin on each side; e.g. a focus frame margin of 2 gives (2 + 1) * 2 = 6 pixels.
  const int cellMargin = (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) * 2;
  int width = 0;
  if (column == 0) {
    // The widest row number is the last one, so 250 rows measure the text "250".
    width = cellFont.horizontalAdvance(QString::number(table().rowCount())) + cellMargin;
  } else if (model_->isDataColumn(column) && layout().isCheckBox(column)) {
    width = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + cellMargin;
  } else {
    for (int r = 1; r <= table().rowCount(); ++r) {
      const QString text =
          model_->isDataColumn(column) ? table().cell(r, column) : model_->index(r - 1, column).data().toString();
      if (!text.isEmpty()) width = std::max(width, cellFont.horizontalAdvance(grid::oneLine(text)) + cellMargin);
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

// Shrinks the shown columns one pixel at a time until their total fits the grid's inner width,
// less the frame and the vertical scroll bar's hinted width. Each pixel comes from the column with
// the most width above its floor; column 0 is never chosen. Columns narrower than the space are
// never widened.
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

}  // namespace kv
