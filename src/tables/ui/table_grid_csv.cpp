// The grid's table as a CSV file and back.
#include "tables/ui/table_grid.h"

#include <QDir>

#include "common/atomicfile.h"
#include "common/messages.h"
#include "common/whole_file.h"
#include "tables/table_csv.h"
#include "text/texts.h"

namespace kv {

// Writes rows 1 up to the last row in use, so empty rows at the end are left out; with no row in
// use, rows stays 0 and tableToCsv gets 0. A failed write shows its error and returns false.
bool TableGrid::exportCsv(const QString& path) {
  delegate_->finishEditing();
  int rows = 0;
  // Scans from the bottom and stops at the first row in use.
  for (int r = table().rowCount(); r >= 1 && rows == 0; --r)
    if (rowInUse(table(), r)) rows = r;
  QString error;
  if (!writeFileAtomic(path, tableToCsv(table(), rows), &error)) {
    messages_.error(error);
    return false;
  }
  return true;
}

// Parses into a separate table of the same layout, so a file that cannot be read or parsed leaves
// the grid's table untouched. On success every row is replaced under one edit step, which undo can
// take back, and the current cell moves to row 1.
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

}  // namespace kv
