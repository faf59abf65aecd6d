// The model's edit history: the steps to undo and redo.
#include "tables/ui/table_grid.h"

namespace kv {

// Snapshot of the data cells row-major, leaving out column 0: the cell at row r and column k sits
// at (r - 1) * (c - 1) + (k - 1). Example: c = 4, so three data columns, puts row 2 column 1 at 3.
std::vector<QString> TableModel::cells() const {
  std::vector<QString> all;
  const int n = table_->rowCount(), c = table_->columnCount();
  all.reserve(size_t(n) * size_t(c - 1));
  for (int r = 1; r <= n; ++r)
    for (int k = 1; k < c; ++k) all.push_back(table_->cell(r, k));
  return all;
}

void TableModel::beginEdit() {
  // Edits nest: only the outermost beginEdit takes the snapshot.
  if (editDepth_++ == 0) before_ = cells();
}

void TableModel::endEdit() {
  // An endEdit without a beginEdit is ignored, and inner ones only lower the depth; the diff runs
  // when the outermost closes.
  if (editDepth_ == 0 || --editDepth_ > 0) return;
  Step step;
  const int n = table_->rowCount(), c = table_->columnCount();
  size_t i = 0;
  for (int r = 1; r <= n; ++r)
    for (int k = 1; k < c; ++k, ++i) {
      const QString& now = table_->cell(r, k);
      // A step keeps only the cells that differ, each with its snapshot index, old text and new
      // text.
      if (now != before_[i]) step.push_back({int(i), std::move(before_[i]), now});
    }
  before_.clear();
  if (step.empty()) return;
  undo_.push_back(std::move(step));
  constexpr size_t kMaxSteps = 500;
  // At most 500 steps are kept; the oldest is dropped first.
  if (undo_.size() > kMaxSteps) undo_.erase(undo_.begin());
  // A new edit makes the undone steps unreachable, so redo is emptied.
  redo_.clear();
  emit historyChanged();
}

// Turns each index back into row and column, the inverse of cells(): with three data columns,
// index 3 is row 2, column 1. Returns the first change's cell as (column, row) and announces the
// rows from the lowest to the highest changed.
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

// Returns a null point when there is nothing to undo; the undone step moves to redo.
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

}  // namespace kv
