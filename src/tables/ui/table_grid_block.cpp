// Operations on the selected block of cells: copy, cut, delete, fill down and number series.
#include "tables/ui/table_grid.h"

#include <QClipboard>
#include <QDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>

#include "common/messages.h"
#include "tables/layouts.h"
#include "text/text_ids.h"
#include "text/texts.h"

namespace kv {

// Unites every selection range into one bounding rectangle whose y values are the table's 1-based
// rows and whose x values stay model columns, so model row 0 becomes table row 1. Disjoint ranges
// give the rectangle that spans both, gaps included. With nothing selected it falls back to the
// current cell, and it is null when there is no current cell either. Example: model rows 0–2 over
// columns 1–3 give left 1, top 1, right 3, bottom 3.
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

// Starts at 1 so the row-number column 0 is never in the list, stops before the model's column
// count, and leaves out hidden columns; a block lying wholly in column 0 yields an empty list.
QList<int> TableGrid::blockColumns(const QRect& block) const {
  QList<int> columns;
  for (int c = std::max(block.left(), 1); c <= block.right() && c < model_->columnCount(); ++c)
    if (!isColumnHidden(c)) columns << c;
  return columns;
}

// Builds one list of texts per table row over the shown columns of the block, then turns the lists
// into text with blockToText; a null block gives an empty string.
QString TableGrid::copyBlock() const {
  const QRect block = selectedBlock();
  if (block.isNull()) return {};
  const QList<int> columns = blockColumns(block);
  CellBlock cells;
  for (int r = block.top(); r <= block.bottom(); ++r) {
    QStringList row;
    for (int c : columns) {
      // Computed columns have no table cell, so their text comes from the model at model row r -
      // 1; a check box cell copies as Y only when it holds exactly Y, and as N otherwise.
      if (!model_->isDataColumn(c)) row << model_->index(r - 1, c).data().toString();
      else if (layout().isCheckBox(c))
        row << (model_->table().cell(r, c) == u"Y" ? QStringLiteral("Y") : QStringLiteral("N"));
      else row << model_->table().cell(r, c);
    }
    cells << row;
  }
  return blockToText(cells);
}

// Computed columns are skipped and every other cell of the block is emptied, except that check
// boxes are unticked rather than emptied.
void TableGrid::deleteBlock() {
  delegate_->finishEditing();
  const QRect block = selectedBlock();
  if (block.isNull()) return;
  const bool single = block.width() == 1 && block.height() == 1;
  // beginEdit and endEdit bracket all the cell changes, so the whole deletion becomes one undo
  // step.
  model_->beginEdit();
  for (int r = block.top(); r <= block.bottom(); ++r)
    for (int c : blockColumns(block)) {
      if (!model_->isDataColumn(c)) continue;
      if (!layout().isCheckBox(c)) table().setCell(r, c, QString());
      else if (!single) table().setCell(r, c, QStringLiteral("N"));  // a lone check box keeps its tick
    }
  model_->endEdit();
  // rowsChanged clamps the range to the table and also refreshes computed cells below the block.
  model_->rowsChanged(block.top(), block.bottom());
}

void TableGrid::cutBlock() {
  QGuiApplication::clipboard()->setText(copyBlock());
  deleteBlock();
}

void TableGrid::fillDown() {
  delegate_->finishEditing();
  const QRect block = selectedBlock();
  if (block.isNull()) return;
  // A block of several rows copies its top row into the rows below it; a single row copies from
  // the row just above into itself. Example: rows 3–5 give source 3 and rows 4–5 filled; row 4
  // alone gives source 3 and row 4 filled. A lone row 1 has no row above, so nothing happens.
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

// Every numeric column of the block gets start + (r - top) * step down its rows, worked in qint64
// so a large step does not overflow int. Example: start 10, step 5 over rows 3–5 gives 10, 15, 20.
// Returns false without editing when the block is null or holds no numeric column.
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
  // With no numeric column the dialog would have nothing to fill, so a warning is shown and focus
  // returns to the grid.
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
  // Both boxes take the same symmetric range; the step may be negative or zero, giving a falling
  // or a constant series.
  for (QSpinBox* box : {first, step}) box->setRange(-999999999, 999999999);
  bool numeric = false;
  // Only the first numeric column counts: its top cell prefills the first number when the trimmed
  // text parses as an int, otherwise the box keeps its initial value, and the loop ends either
  // way.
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
  // The series is only filled on OK; focus goes back to the grid whichever button closed the
  // dialog.
  if (dialog.exec() == QDialog::Accepted) fillSeries(first->value(), step->value());
  setFocus(Qt::OtherFocusReason);
}

}  // namespace kv
