#include "tables/ui/frame_window.h"

#include <QVBoxLayout>

#include "text/texts.h"
#include "project/workspace.h"
#include "tables/ui/table_grid.h"

namespace kv {

FrameWindow::FrameWindow(Workspace& ws, const TextTable& texts, MessageService& messages, Config config,
                         QWidget* parent)
    : TableWindow(ws, texts, messages, config.textBase, config.deleteText, parent), config_(std::move(config)) {
  setObjectName(QLatin1String(config_.objectName));
  sga = new TableGrid(ws, texts, messages, *config_.layout, P_Content);
  sga->setObjectName(QStringLiteral("sga"));
  sga->setSelectRowOnNumberClick(true);
  sga->tableModel()->setComputedColumn(config_.bytesHeader, config_.bytesHint, config_.bytes);
  // The row hint names the PGN's group, and Find looks for it in the PGN column.
  for (int c = 1; c < config_.layout->columnCount(); ++c)
    if (qstrcmp(config_.layout->column(c).attribute, "PGN") == 0) sga->tableModel()->setRowHint(c, config_.rowHint);
  for (size_t i = 0; i < config_.columnWidths.size(); ++i) sga->setColumnWidth(int(i) + 1, config_.columnWidths[i]);
  sga->setColumnWidth(sga->tableModel()->computedColumn(), config_.bytesWidth);
  auto* box = new QVBoxLayout(P_Content);
  box->setContentsMargins(8, 8, 8, 4);
  box->addWidget(sga);
  resize(config_.clientSize);
  Set_Lang();
}

QList<TableGrid*> FrameWindow::grids() const { return {sga}; }

void FrameWindow::Set_Lang() {
  setFrameTexts();
  setGridTexts(sga);
  if (columnsFitted_) {
    // Headers of another language: the columns are fitted to them again.
    for (size_t i = 0; i < config_.columnWidths.size(); ++i) sga->setColumnWidth(int(i) + 1, config_.columnWidths[i]);
    sga->setColumnWidth(sga->tableModel()->computedColumn(), config_.bytesWidth);
    sga->fitColumnsToWidth();
  }
}

QString FrameWindow::filePath() const { return ws().*config_.file; }

void FrameWindow::FormShow() {
  if (!columnsFitted_) {
    // The columns fill the window's first size without a horizontal scroll bar, unless they come
    // back as the user left them.
    columnsFitted_ = true;
    if (!columnsRestored()) sga->fitColumnsToWidth();
  }
  sga->commitEditor();
  takeFileStamp();
  setLoadReport(config_.read(filePath(), sga->table()));  // empties the table first
  sga->tableReloaded();
  Do_Copy = false;
}

bool FrameWindow::Controllo_Dati() {
  const std::optional<CheckFailure> f = config_.check(sga->table());
  if (!f) return true;
  showFailure(sga, *f);
  return false;
}

bool FrameWindow::confirmRowsLeftOut() {
  return TableWindow::confirmRowsLeftOut(texts_.at(config_.textBase), sga->table(), config_.savedRows(sga->table()),
                                         config_.endColumn);
}

QByteArray FrameWindow::fileBytes() { return config_.serialize(sga->table()); }

}  // namespace kv
