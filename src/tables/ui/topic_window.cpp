/*
 * A window that edits the MQTT publish and subscribe tables, one grid on each tab page, plus the
 * option that allows CR and LF. Each grid gets a computed column that matches its rows with the
 * J1939 frame arrays read from the receive and send frame files, and a label that shows the MQTT
 * area the project would use, worked out again 300 ms after the last edit. FormShow reads the
 * frame files and the topic file again only when the FileSeen records or the grids' change counts
 * say they moved; otherwise the tables are shown as they stand. The overrides give TableWindow the
 * grids, copy flags, checks and file bytes for its load, check and save cycle, and a double-click
 * on a template cell opens the template editor.
 */
#include "tables/ui/topic_window.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTabWidget>
#include <QVBoxLayout>

#include "compiler/compiler.h"
#include "compiler/project_check.h"
#include "text/text_ids.h"
#include "text/texts.h"
#include "project/workspace.h"
#include "tables/frame_tables.h"
#include "tables/ui/table_grid.h"
#include "tables/ui/template_window.h"
#include "common/ui/tab_pages.h"

namespace kv {

namespace {

// widths[i] goes to column i + 1, so column 0 keeps its default width.
TableGrid* makeGrid(Workspace& ws, const TextTable& texts, MessageService& messages, Table& table, QWidget* page,
                    const char* name, const std::vector<int>& widths) {
  auto* grid = new TableGrid(ws, texts, messages, table, page);
  grid->setObjectName(QLatin1String(name));
  for (size_t i = 0; i < widths.size(); ++i) grid->setColumnWidth(int(i) + 1, widths[i]);
  auto* box = new QVBoxLayout(page);
  box->setContentsMargins(2, 2, 2, 2);
  box->addWidget(grid);
  return grid;
}

}  // namespace

TFMQTT_Set_Topic::TFMQTT_Set_Topic(Workspace& ws, const TextTable& texts, MessageService& messages, QWidget* parent)
    : TableWindow(ws, texts, messages, Txt::SetMQTTTopics_700, Txt::AreYouSureToDelete_723, parent) {
  setObjectName(QStringLiteral("TFMQTT_Set_Topic"));
  // By default the editor runs as an ordinary modal dialog.
  execModal = [](QDialog* d) { return d->exec(); };

  PC_Topic = new look::TabPages(P_Content);
  PC_Topic->setObjectName(QStringLiteral("PC_Topic"));
  TS_Pub = new QWidget;
  TS_Pub->setObjectName(QStringLiteral("TS_Pub"));
  TS_Sub = new QWidget;
  TS_Sub->setObjectName(QStringLiteral("TS_Sub"));
  PC_Topic->addTab(TS_Pub, QString());
  PC_Topic->addTab(TS_Sub, QString());
  //                               Topic Ret QoS Type Dim Pos IP Hex In  Tmpl OnCh OnCMD OnTim Time Mnem
  ACG_Pub = makeGrid(ws, texts, messages, tables_.publish, TS_Pub, "ACG_Pub",
                     {180, 60, 44, 76, 70, 60, 100, 40, 100, 170, 68, 58, 60, 68, 100});
  //                               Topic Ret QoS Type Dim Pos IP  Port Type In  Hex Tmpl Mnem
  ACG_Sub = makeGrid(ws, texts, messages, tables_.subscribe, TS_Sub, "ACG_Sub",
                     {270, 60, 44, 76, 70, 60, 100, 60, 60, 100, 40, 290, 200});
  // Beside each row: the frame rows it meets in the converter's arrays.
  // The rows the file holds are counted once for each state of the table, not for every cell.
  auto fileRows = [](const TableModel* m, int keyColumn, FileRows& memo) {
    // Counted again when the table's change count moved or no count was taken yet (rows starts at
    // -1); with the count still 5 and 5 stored, the stored row count is returned.
    if (memo.changes != m->changeCount() || memo.rows < 0) {
      memo.changes = m->changeCount();
      memo.rows = m->table().activeRows(keyColumn, true);
    }
    return memo.rows;
  };
  ACG_Pub->tableModel()->setComputedColumn(
      Txt::ReadFrom, Txt::ReadFromHint, TableModel::ComputedFull([this, fileRows](const Table& t, int row) {
        // Without a parameter file the column stays empty.
        if (!positions_) return TableModel::ComputedCell{};
        const ArrayLink link =
            publishSources(texts_, t, row, receiveBytes_, fileRows(ACG_Pub->tableModel(), pub::Topic, pubRows_));
        return TableModel::ComputedCell{link.text, link.hint, link.warning};
      }));
  ACG_Sub->tableModel()->setComputedColumn(
      Txt::SentBy, Txt::SentByHint, TableModel::ComputedFull([this, fileRows](const Table& t, int row) {
        if (!positions_) return TableModel::ComputedCell{};
        const ArrayLink link =
            subscribeTakers(texts_, t, row, sendBytes_, fileRows(ACG_Sub->tableModel(), sub::Topic, subRows_));
        // Subscribe cells are never marked as a warning, unlike publish cells.
        return TableModel::ComputedCell{link.text, link.hint, false};
      }));
  for (TableGrid* g : {ACG_Pub, ACG_Sub}) g->tableModel()->setComputedAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ACG_Pub->setColumnWidth(ACG_Pub->tableModel()->computedColumn(), 220);
  ACG_Sub->setColumnWidth(ACG_Sub->tableModel()->computedColumn(), 220);
  ACG_Pub->setWindowDoubleClickColumn(pub::Template);
  ACG_Sub->setWindowDoubleClickColumn(sub::Template);
  // Each grid passes itself, so one handler serves both tables.
  connect(ACG_Pub, &TableGrid::cellDoubleClicked, this, [this] { ACG_MQTT_DblClickCell(ACG_Pub); });
  connect(ACG_Sub, &TableGrid::cellDoubleClicked, this, [this] { ACG_MQTT_DblClickCell(ACG_Sub); });

  CB_Allow_CR_LF = new QCheckBox(PC_Topic);
  CB_Allow_CR_LF->setObjectName(QStringLiteral("CB_Allow_CR_LF"));
  PC_Topic->setCornerWidget(CB_Allow_CR_LF, Qt::TopRightCorner);

  L_MQTT_Area = new QLabel(P_Buttons);
  L_MQTT_Area->setObjectName(QStringLiteral("L_MQTT_Area"));
  L_MQTT_Area->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  // Single-shot and restarted by every change, so a burst of edits gives one recount 300 ms after
  // the last of them.
  areaTimer_ = new QTimer(this);
  areaTimer_->setSingleShot(true);
  areaTimer_->setInterval(300);
  connect(areaTimer_, &QTimer::timeout, this, &TFMQTT_Set_Topic::updateAreaUsage);
  for (TableGrid* g : {ACG_Pub, ACG_Sub}) {
    QAbstractItemModel* m = g->tableModel();
    connect(m, &QAbstractItemModel::dataChanged, areaTimer_, qOverload<>(&QTimer::start));
    connect(m, &QAbstractItemModel::modelReset, areaTimer_, qOverload<>(&QTimer::start));
    connect(m, &QAbstractItemModel::layoutChanged, areaTimer_, qOverload<>(&QTimer::start));
  }
  // The option changes the bytes of the file, so it changes the area too.
  connect(CB_Allow_CR_LF, &QCheckBox::toggled, areaTimer_, qOverload<>(&QTimer::start));

  auto* box = new QVBoxLayout(P_Content);
  box->setContentsMargins(8, 6, 8, 4);
  box->addWidget(PC_Topic);
  resize(1100, 337);
  Set_Lang();
}

void TFMQTT_Set_Topic::Set_Lang() {
  setFrameTexts();
  setGridTexts(ACG_Pub);
  setGridTexts(ACG_Sub);
  PC_Topic->setTabText(0, texts_.at(Txt::MQTTPublish));
  PC_Topic->setTabText(1, texts_.at(Txt::MQTTSubscribe));
  CB_Allow_CR_LF->setText(texts_.at(Txt::AllowCRAndLFIn));
  // A hidden window is worked out on its next show instead.
  if (isVisible()) updateAreaUsage();
}

QList<TableGrid*> TFMQTT_Set_Topic::grids() const { return {ACG_Pub, ACG_Sub}; }

// Any page other than the subscribe one counts as publish.
TableGrid* TFMQTT_Set_Topic::currentGrid() const { return PC_Topic->currentWidget() == TS_Sub ? ACG_Sub : ACG_Pub; }

bool TFMQTT_Set_Topic::copyFlag(TableGrid* grid) const { return grid == ACG_Sub ? Do_Copy_Sub : Do_Copy_Pub; }

// A copy sets the flag of its own grid and clears the other, so at most one flag is true.
void TFMQTT_Set_Topic::setCopied(TableGrid* grid) {
  Do_Copy_Pub = grid == ACG_Pub;
  Do_Copy_Sub = grid == ACG_Sub;
}

QString TFMQTT_Set_Topic::filePath() const { return ws().MQTT_Set_Topic_File; }

int TFMQTT_Set_Topic::templateColumn(TableGrid* grid) const {
  return grid == ACG_Sub ? int(sub::Template) : int(pub::Template);
}

// A file that cannot be opened counts as missing. When the path, its existence and its size all
// match the record, the bytes are compared; a mismatch anywhere else takes a new record and
// reports a change.
bool TFMQTT_Set_Topic::FileSeen::changed(const QString& at) {
  QFile file(at);
  const bool there = file.open(QIODevice::ReadOnly);
  // Same path, still missing or of the same size: the bytes tell.
  if (read && at == path && there == exists && (!there || file.size() == bytes.size())) {
    // Missing then and missing now: nothing changed.
    if (!there) return false;
    const QByteArray now = file.readAll();
    if (now == bytes) return false;
    bytes = now;
    return true;
  }
  // First call, another path, a file that came or went, or a new size: all recorded afresh.
  read = true;
  path = at;
  exists = there;
  bytes = there ? file.readAll() : QByteArray();
  return true;
}

bool TFMQTT_Set_Topic::readFrameFiles() {
  // positions_ follows the parameter file's existence on every call, even when its bytes did not
  // change.
  const bool parGen = parGenFile_.changed(ws().ParGen_File);
  positions_ = parGenFile_.exists;
  bool changed = parGen;
  if (receiveFile_.changed(ws().J1939_Rec_Frames_File)) {
    // A fresh table each time; when the file is missing, the frame bytes come from the empty
    // table.
    Table t(receiveLayout());
    if (receiveFile_.exists) readReceiveFile(receiveFile_.path, t, texts_);
    receiveBytes_ = receiveFrameBytes(t);
    changed = true;
  }
  if (sendFile_.changed(ws().J1939_Send_Frames_File)) {
    Table t(sendLayout());
    if (sendFile_.exists) readSendFile(sendFile_.path, t, texts_);
    sendBytes_ = sendFrameBytes(t);
    changed = true;
  }
  // True when any of the three files differs from what the last call saw.
  return changed;
}

void TFMQTT_Set_Topic::FormShow() {
  Working_Mode = 1;
  // Open cell editors are committed first so their edits count in the change counts compared
  // below.
  ACG_Pub->commitEditor();
  ACG_Sub->commitEditor();
  // Both pages shown, the publish page in front.
  PC_Topic->setTabVisible(1, true);
  PC_Topic->setCurrentWidget(TS_Pub);
  const bool framesChanged = readFrameFiles();
  // Shown again as they stand when nothing was edited since the file was read and the file on
  // disk still holds the same bytes; otherwise read again (Cancel's edits are dropped that way).
  const bool edited =
      ACG_Pub->tableModel()->changeCount() != pubChanges_ || ACG_Sub->tableModel()->changeCount() != subChanges_;
  const bool fileChanged = topicFile_.changed(filePath());
  // A missing topic file is read on every show, so each show starts from empty tables.
  if (edited || fileChanged || !topicFile_.exists) {
    // The box's state goes in before reading; what the read leaves in allowCrLf is then kept as
    // the value read and put back in the box.
    tables_.allowCrLf = CB_Allow_CR_LF->isChecked();
    takeFileStamp();
    setLoadReport(readTopicFile(filePath(), tables_, texts_));  // empties both tables first
    allowCrLfRead_ = tables_.allowCrLf;
    CB_Allow_CR_LF->setChecked(tables_.allowCrLf);
    ACG_Pub->tableReloaded();
    ACG_Sub->tableReloaded();
    // Counts taken after the load so the next show can tell whether the grids were edited since.
    pubChanges_ = ACG_Pub->tableModel()->changeCount();
    subChanges_ = ACG_Sub->tableModel()->changeCount();
    updateAreaUsage();
  } else {
    // A toggle made without saving is undone here; it still calls for a recount because the figure
    // was worked out with the toggled value.
    const bool optionChanged = CB_Allow_CR_LF->isChecked() != allowCrLfRead_;
    CB_Allow_CR_LF->setChecked(allowCrLfRead_);
    tables_.allowCrLf = allowCrLfRead_;
    if (framesChanged) {
      // The computed columns follow new frame files; the counts are taken again so this refresh is
      // not read as an edit on the next show.
      ACG_Pub->tableModel()->allChanged();
      ACG_Sub->tableModel()->allChanged();
      pubChanges_ = ACG_Pub->tableModel()->changeCount();
      subChanges_ = ACG_Sub->tableModel()->changeCount();
    }
    ACG_Pub->showFromTop();
    ACG_Sub->showFromTop();
    // The area figure follows the tables and the parameter file: worked out again only when
    // one of the files it reads changed.
    if (framesChanged || optionChanged) updateAreaUsage();
    else areaTimer_->stop();
  }
  // A copy does not carry over from one show to the next.
  Do_Copy_Pub = Do_Copy_Sub = false;
}

namespace {

// 491520 as "491 520": groups of three digits, kept on one line.
QString grouped(qint64 n) {
  QString digits = QString::number(n);
  // Spaces go in from the right every three digits: for 491520, size 6 gives one insert at 3 and
  // then stops at 0. The no-break space keeps the groups together.
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QChar(0x00A0));
  return digits;
}

}  // namespace

void TFMQTT_Set_Topic::updateAreaUsage() {
  // Stopped first so a pending timeout does not repeat this work.
  areaTimer_->stop();
  // Judged on the bytes OK would write now, not on the file on disk.
  const FileVerdict v = verdictWith(projectFiles(), ProjectFileKind::Topics, fileBytes(), texts_);
  // With no area size there is no figure, so the label is emptied.
  if (!v.areaSize) {
    L_MQTT_Area->clear();
    return;
  }
  // A size equal to the capacity still fits.
  const bool fits = *v.areaSize <= uint32_t(kMqttAreaCapacity);
  L_MQTT_Area->setText(texts_.at(Txt::MQTTAreaOfBytes).arg(grouped(*v.areaSize), grouped(kMqttAreaCapacity)));
  // Only an overflow gets the bold colored text and the tooltip; both are cleared again once it
  // fits.
  L_MQTT_Area->setStyleSheet(fits ? QString() : QStringLiteral("color: #C00000; font-weight: bold;"));
  L_MQTT_Area->setToolTip(fits ? QString() : mqttAreaTooLargeText(texts_, *v.areaSize));
}

void TFMQTT_Set_Topic::resizeEvent(QResizeEvent* event) {
  TableWindow::resizeEvent(event);
  // Between the row buttons and OK.
  const int left = Btn_PasteRow->geometry().right() + 16;
  L_MQTT_Area->setGeometry(left, 6, std::max(0, Btn_OK->x() - 12 - left), 28);
}

bool TFMQTT_Set_Topic::Controllo_dati() {
  bool publish = true;
  // firstTopicFailure tells which table failed through publish.
  const std::optional<CheckFailure> f = firstTopicFailure(tables_, &publish);
  if (!f) return true;
  // The failing page comes to the front before the message, so the cursor lands on a visible grid.
  PC_Topic->setCurrentWidget(publish ? TS_Pub : TS_Sub);
  showFailure(publish ? ACG_Pub : ACG_Sub, *f);
  return false;
}

bool TFMQTT_Set_Topic::confirmRowsLeftOut() {
  // The subscribe table is asked about only when the user let the publish rows go.
  return TableWindow::confirmRowsLeftOut(texts_.at(Txt::MQTTPublish), tables_.publish, tables_.publishRows(),
                                         pub::Topic) &&
         TableWindow::confirmRowsLeftOut(texts_.at(Txt::MQTTSubscribe), tables_.subscribe, tables_.subscribeRows(),
                                         sub::Topic);
}

QByteArray TFMQTT_Set_Topic::fileBytes() {
  // The option goes into the tables before writing, so the bytes follow the box even when it was
  // toggled since the load.
  tables_.allowCrLf = CB_Allow_CR_LF->isChecked();
  return serializeTopicFile(tables_);
}

TFTopicTemplate* TFMQTT_Set_Topic::templateEditor() {
  // Made on first use with this window as parent, unless one was given through setTemplateEditor.
  if (!templateEditor_) templateEditor_ = new TFTopicTemplate(texts_, this);
  return templateEditor_;
}

void TFMQTT_Set_Topic::ACG_MQTT_DblClickCell(TableGrid* grid) {
  // Table_Header_Auto_Size has run in the grid already.
  if (grid->currentColumn() == templateColumn(grid)) Show_Form_Topic(grid, grid->currentRow(), grid->currentColumn());
}

void TFMQTT_Set_Topic::Show_Form_Topic(TableGrid* grid, int row, int column) {
  // Rows count from 1; row 0 or one past the table does nothing.
  if (row < 1 || row > grid->table().rowCount()) return;
  grid->commitEditor();
  TFTopicTemplate* editor = templateEditor();
  // True when called for the template column, which is always so from a double-click.
  editor->TopicTemplate = column == templateColumn(grid);
  editor->Working_Mode = Working_Mode;
  editor->Pub_Sub = grid == ACG_Sub ? 1 : 0;
  editor->setTemplateText(QString());
  editor->setTemplateText(grid->table().cell(row, column));
  if (execModal(editor) != QDialog::Accepted) return;
  // The grid row from 1 becomes the model row from 0. The text goes in through the model, as a
  // typed edit would; on Cancel the cell keeps its text.
  grid->tableModel()->setData(grid->tableModel()->index(row - 1, column), editor->templateText(), Qt::EditRole);
}

}  // namespace kv
