/*
 * Runs a dialog window that edits one or more table grids, with buttons to delete, insert, copy
 * and paste rows and an OK path that checks, compiles and writes the file. On the first
 * non-spontaneous show it restores the window size and column widths saved in the workspace under
 * its object name, and every non-spontaneous hide saves them again. Its texts come from
 * consecutive ids starting at textBase_, and a problem met while loading is warned about once the
 * window is up. OK writes the file only after every check and question passes; otherwise focus
 * goes back to the grid and the window stays open.
 */
#include "tables/ui/table_window.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>

#include "common/atomicfile.h"
#include "common/messages.h"
#include "compiler/project_check.h"
#include "text/check_words.h"
#include "text/text_ids.h"
#include "text/texts.h"
#include "project/workspace.h"
#include "tables/ui/table_grid.h"

namespace kv {

TableWindow::TableWindow(Workspace& ws, const TextTable& texts, MessageService& messages, int textBase, int deleteText,
                         QWidget* parent)
    : DialogFrame(parent), texts_(texts), messages_(messages), textBase_(textBase), deleteText_(deleteText), ws_(ws) {
  setSizeGripEnabled(true);
  // Each entry ties a member button pointer, its object name and its click slot, so the four row
  // buttons are made in one loop.
  const struct {
    QPushButton** button;
    const char* name;
    void (TableWindow::*click)();
  } buttons[] = {{&Btn_DelRow, "Btn_DelRow", &TableWindow::Btn_DelRowClick},
                 {&Btn_InsRow, "Btn_InsRow", &TableWindow::Btn_InsRowClick},
                 {&Btn_CopyRow, "Btn_CopyRow", &TableWindow::Btn_CopyRowClick},
                 {&Btn_PasteRow, "Btn_PasteRow", &TableWindow::Btn_PasteRowClick}};
  int left = 16;
  for (const auto& b : buttons) {
    *b.button = new QPushButton(P_Buttons);
    (*b.button)->setObjectName(QLatin1String(b.name));
    (*b.button)->setFixedSize(110, 28);
    (*b.button)->move(left, 6);
    // Buttons 110 pixels wide with 8-pixel gaps: x = 16, 134, 252 and 370.
    left += 118;
    connect(*b.button, &QPushButton::clicked, this, b.click);
  }
  connect(Btn_OK, &QPushButton::clicked, this, &TableWindow::Btn_OKClick);
  // Enter belongs to the grid: no button of the window may take it as a default button.
  for (QPushButton* b : {Btn_OK, Btn_Cancel, Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow}) {
    b->setDefault(false);
    b->setAutoDefault(false);
  }
}

// Ids run from textBase_: the title, then the description, then captions at +2..+7 and tooltips at
// +8..+13 in the order OK, Cancel, delete, insert, copy, paste. Example: textBase_ 500 gives
// Cancel the caption 503 and the tooltip 509.
void TableWindow::setFrameTexts() {
  setWindowTitle(texts_.at(textBase_));
  L_SW_Desc->setText(texts_.at(textBase_ + 1));
  L_SW_Desc->adjustSize();
  QPushButton* buttons[] = {Btn_OK, Btn_Cancel, Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow};
  for (int i = 0; i < 6; ++i) {
    buttons[i]->setText(texts_.at(textBase_ + 2 + i));
    buttons[i]->setToolTip(texts_.at(textBase_ + 8 + i));
  }
}

void TableWindow::setGridTexts(TableGrid* grid) const {
  const TableLayout& layout = grid->layout();
  // Headers begin with the row-number column and then follow the layout's columns, so hints holds
  // one entry fewer than headers.
  QStringList headers{texts_.at(layout.numberHeaderText)}, hints;
  for (const ColumnSpec& c : layout.columns) {
    headers << texts_.at(c.headerText);
    hints << texts_.at(c.hintText);
  }
  grid->setHeaders(headers, hints);
}

void TableWindow::showEvent(QShowEvent* event) {
  DialogFrame::showEvent(event);
  if (event->spontaneous()) return;  // shown again after being minimised: not a new show
  if (!lookRestored_) {
    lookRestored_ = true;
    restoreLook();
  }
  FormShow();
  // A pending row makes the grid's tab current in the nearest enclosing tab widget, then selects
  // the row's first shown column; resetting it to 0 makes this happen once.
  if (pendingRow_ > 0) {
    if (TableGrid* grid = grids().value(pendingGrid_)) {
      for (QWidget* w = grid->parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
          for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(grid)) tabs->setCurrentIndex(i);
          break;
        }
      grid->setCurrentCell(pendingRow_, grid->firstVisibleColumn());
    }
    pendingRow_ = 0;
  }
  if (!load_.problem.isEmpty()) {
    // Told once the window is up, so that the box stands over it.
    const QString text = load_.problem + QStringLiteral("\n\n") + texts_.at(Txt::TheWindowShowsWhatCould);
    // The zero-delay timer holds the warning until the event loop runs after the show; it is
    // queued again on each non-spontaneous show while a load problem is recorded.
    QTimer::singleShot(0, this, [this, text] { messages_.warning(text); });
  }
}

void TableWindow::hideEvent(QHideEvent* event) {
  DialogFrame::hideEvent(event);
  if (!event->spontaneous()) rememberLook();
}

// The saved size is kept at least at the minimum size and at most at the screen's available size.
// Widths of 0, stored for hidden columns, are skipped; columnsRestored_ is set once any grid takes
// its widths.
void TableWindow::restoreLook() {
  const auto found = ws().Window_Looks.find(objectName());
  if (found == ws().Window_Looks.end()) return;
  const Workspace::WindowLook& look = found->second;
  if (look.width > 0 && look.height > 0) {
    QSize size = QSize(look.width, look.height).expandedTo(minimumSize());
    // A window never comes back larger than the screen it opens on.
    if (const QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size());
    resize(size);
  }
  for (TableGrid* g : grids()) {
    const auto widths = look.columns.find(g->objectName());
    // A list of another number of columns belongs to another version of the table: left alone.
    if (widths == look.columns.end() || widths->second.size() != g->model()->columnCount()) continue;
    for (int c = 0; c < g->model()->columnCount(); ++c)
      if (!g->isColumnHidden(c) && widths->second[c] > 0) g->setColumnWidth(c, widths->second[c]);
    columnsRestored_ = true;
  }
}

void TableWindow::rememberLook() {
  Workspace::WindowLook look;
  look.width = width();
  look.height = height();
  for (TableGrid* g : grids()) {
    QList<int>& widths = look.columns[g->objectName()];
    // A hidden column is stored as 0, so restoreLook leaves its width alone.
    for (int c = 0; c < g->model()->columnCount(); ++c) widths << (g->isColumnHidden(c) ? 0 : g->columnWidth(c));
  }
  ws().Window_Looks[objectName()] = std::move(look);
}

void TableWindow::showFailure(TableGrid* grid, const CheckFailure& f) {
  messages_.error(wordFailure(texts_, f));
  // The failure's row is 0-based, hence the + 1 for the grid's table row; column 0 and negative
  // rows do not move the current cell.
  if (grid && f.row >= 0 && f.column >= 1) grid->setCurrentCell(f.row + 1, f.column);
  backToGrid(grid);
}

void TableWindow::backToGrid(TableGrid* grid) {
  if (!grid) grid = currentGrid();
  if (grid && grid->isVisible()) grid->setFocus(Qt::OtherFocusReason);
}

// The workspace's files with this window's own kind pointing at its file path, so the verdict
// judges the bytes about to be written.
ProjectFiles TableWindow::projectFiles() const {
  ProjectFiles files = ws().projectFiles();
  pathOf(files, fileKind()) = filePath();
  return files;
}

// Each step can stop the save, in order: edits committed, checks, rows left out, the compiler's
// error, its warnings, a load that was not whole, a change on disk, then the atomic write. Each
// stop after the checks returns focus to the grid and leaves the window open; success clears the
// load report and accepts the dialog.
void TableWindow::Btn_OKClick() {
  for (TableGrid* g : grids()) g->commitEditor();
  if (!runChecks()) return;  // the check has put the focus on the failing cell
  if (!confirmRowsLeftOut()) {
    backToGrid();
    return;
  }
  // What the compiler makes of the table: its refusals stop here, its warnings are asked about.
  const QByteArray bytes = fileBytes();
  const FileVerdict verdict = verdictWith(projectFiles(), fileKind(), bytes, texts_);
  if (!verdict.error.isEmpty()) {
    messages_.error(verdict.error);
    backToGrid();
    return;
  }
  if (!verdict.warnings.empty() && !messages_.question(warningsQuestion(texts_, verdict.warnings))) {
    backToGrid();
    return;
  }
  if (!load_.complete &&
      !messages_.question(texts_.at(Txt::WasNotReadWholeWhen).arg(QDir::toNativeSeparators(filePath())))) {
    backToGrid();
    return;
  }
  // Someone else changed the file since the window read it: asked before it is overwritten.
  if (stamp_.changedOnDisk(filePath()) &&
      !messages_.question(texts_.at(Txt::WasChangedOnDiskAfter).arg(QDir::toNativeSeparators(filePath())))) {
    backToGrid();
    return;
  }
  QString error;
  if (!writeFileAtomic(filePath(), bytes, &error)) {
    messages_.error(error);
    backToGrid();
    return;
  }
  load_ = LoadReport{};
  accept();
}

bool TableWindow::confirmRowsLeftOut(const QString& tableName, const Table& table, int savedRows, int keyColumn) {
  const int stray = firstRowInUseAfter(table, savedRows + 1);
  // A result of 0 means no row in use was found, so nothing is asked.
  if (stray == 0) return true;
  const QString key = texts_.at(table.layout().column(keyColumn).headerText);
  // The question names the table, the row after the saved ones, the key column's header and the
  // row that was found.
  return messages_.question(texts_.at(Txt::RowHasAnEmptyCell).arg(tableName).arg(savedRows + 1).arg(key).arg(stray));
}

void TableWindow::Btn_DelRowClick() {
  TableGrid* grid = currentGrid();
  const int row = grid->currentRow();
  // The row buttons ignore a current row outside 1..rowCount, such as no current cell.
  if (row < 1 || row > grid->table().rowCount()) return;
  grid->commitEditor();
  // The confirmation is the delete text followed by the row number; focus returns to the grid
  // whether or not the row was deleted.
  const bool yes = messages_.question(texts_.at(deleteText_) + QString::number(row));
  if (yes) grid->Delete_Table_Row(row);
  backToGrid(grid);
}

void TableWindow::Btn_InsRowClick() {
  TableGrid* grid = currentGrid();
  const int row = grid->currentRow();
  if (row < 1 || row > grid->table().rowCount()) return;
  grid->Insert_Table_Row(row);
}

void TableWindow::Btn_CopyRowClick() {
  TableGrid* grid = currentGrid();
  const int row = grid->currentRow();
  if (row < 1 || row > grid->table().rowCount()) return;
  grid->Copy_Table_Row(row);
  // The grid the row was copied from is recorded, and a later paste passes copyFlag for its own
  // grid.
  setCopied(grid);
}

void TableWindow::Btn_PasteRowClick() {
  TableGrid* grid = currentGrid();
  const int row = grid->currentRow();
  if (row < 1 || row > grid->table().rowCount()) return;
  grid->Paste_Table_Row(row, copyFlag(grid));
}

}  // namespace kv
