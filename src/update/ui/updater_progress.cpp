/*
 * Shows the device updater's progress in a modal window. begin resets and shows it, update is
 * called repeatedly with the elapsed time and new output lines from which @PROGRESS lines are
 * parsed, and end hides it. Abort only sets a flag that the caller reads through stopRequested().
 * A close request is ignored while running_ is set.
 */
#include "update/ui/updater_progress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "text/build_info.h"
#include "text/text_ids.h"
#include "text/texts.h"

namespace kv {

// An unknown phase gives an empty text, so update leaves the phase label as it was.
QString updaterPhaseText(const TextTable& texts, const QString& phase) {
  static const struct {
    const char* phase;
    int text;
  } phases[] = {{"boot", 5021},      {"erase", 5023},    {"write", 5024}, {"verify", 5025},
                {"signature", 5026}, {"internal", 5027}, {"start", 5028}, {"crc", 5022}};
  for (const auto& p : phases)
    if (phase == QLatin1String(p.phase)) return texts.at(p.text);
  return {};
}

UpdaterProgress::UpdaterProgress(const TextTable& texts, QWidget* parent) : DialogFrame(parent), texts_(texts) {
  setObjectName(QStringLiteral("UpdaterProgress"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  L_Operation = new QLabel(P_Content);
  L_Operation->setObjectName(QStringLiteral("L_Operation"));
  L_Operation->setGeometry(16, 10, 417, 18);
  L_Phase = new QLabel(P_Content);
  L_Phase->setObjectName(QStringLiteral("L_Phase"));
  L_Phase->setGeometry(16, 32, 417, 18);
  // What comes from the updater (a file name) is shown as plain text, never as markup.
  L_Operation->setTextFormat(Qt::PlainText);
  L_Phase->setTextFormat(Qt::PlainText);
  PB_Phase = new QProgressBar(P_Content);
  PB_Phase->setObjectName(QStringLiteral("PB_Phase"));
  PB_Phase->setGeometry(16, 56, 417, 20);
  L_Elapsed = new QLabel(P_Content);
  L_Elapsed->setObjectName(QStringLiteral("L_Elapsed"));
  L_Elapsed->setGeometry(16, 82, 417, 18);
  Btn_OK->hide();
  Btn_Abort = Btn_Cancel;
  Btn_Abort->setObjectName(QStringLiteral("Btn_Abort"));
  // Removes the frame's own connections from Cancel to this window, so Abort no longer closes it
  // but only asks to stop.
  disconnect(Btn_Abort, nullptr, this, nullptr);
  connect(Btn_Abort, &QPushButton::clicked, this, &UpdaterProgress::Btn_AbortClick);
  setFixedSize(449, 69 + 108 + 40);
  Set_Lang();
}

void UpdaterProgress::Set_Lang() {
  setWindowTitle(texts_.at(Txt::DeviceUpdate));
  L_SW_Code->setText(SW_Code);
  L_SW_Desc->setText(texts_.at(Txt::UpdateDeviceUsingTheEthernet));
  Btn_Abort->setText(texts_.at(Txt::Abort));
  Btn_Abort->setToolTip(texts_.at(Txt::StopTheUpdateAfterThe));
}

void UpdaterProgress::begin() {
  Set_Lang();
  L_Elapsed->setText(texts_.at(Txt::TheDeviceUpdaterIsAt).arg(0));
  L_Operation->clear();
  L_Phase->setText(texts_.at(Txt::WaitingForTheDeviceUpdater));
  PB_Phase->setRange(0, 0);  // moving until the updater reports a measure
  PB_Phase->setTextVisible(false);
  Btn_Abort->setEnabled(true);
  running_ = true;
  stopRequested_ = false;
  shownSeconds_ = 0;
  setModal(true);
  show();
  QCoreApplication::processEvents();
}

void UpdaterProgress::update(qint64 elapsedMs, const QStringList& newLines) {
  // The label changes only when the whole seconds change; 1999 ms still shows 1.
  const qint64 seconds = elapsedMs / 1000;
  if (seconds != shownSeconds_) {
    shownSeconds_ = seconds;
    L_Elapsed->setText(texts_.at(Txt::TheDeviceUpdaterIsAt).arg(seconds));
  }
  for (const QString& line : newLines) {
    // @PROGRESS <operation> <operations> <phase> <percent, -1 unknown> <file name>
    if (!line.startsWith(QLatin1String("@PROGRESS "))) continue;
    const QStringList f = line.split(u' ');
    // Needs the tag, operation, count, phase and percent fields; the file name is field 5 onward
    // and may contain spaces. toInt gives 0 for text, so an operation of 0 leaves the operation
    // label unchanged.
    if (f.size() < 5) continue;
    const int op = f[1].toInt(), ops = f[2].toInt(), percent = f[4].toInt();
    const QString file = line.section(u' ', 5);
    if (op > 0) L_Operation->setText(texts_.at(Txt::OperationOf).arg(op).arg(ops).arg(file));
    const QString phase = updaterPhaseText(texts_, f[3]);
    // After Abort, phase texts no longer replace the stopping text.
    if (!phase.isEmpty() && !stopRequested_) L_Phase->setText(phase);
    // An "operation" line only updates the labels and leaves the bar as it is.
    if (f[3] == QLatin1String("operation")) continue;
    // A percent of 150 shows as 100; a negative one returns the bar to busy motion.
    if (percent >= 0) {
      PB_Phase->setRange(0, 100);
      PB_Phase->setValue(std::min(percent, 100));
      PB_Phase->setTextVisible(true);
    } else {
      PB_Phase->setRange(0, 0);
      PB_Phase->setTextVisible(false);
    }
  }
  // Repaint and keep the windows alive; the modality keeps the user's input away from the rest.
  QCoreApplication::processEvents();
}

void UpdaterProgress::Btn_AbortClick() {
  // Clicks outside begin/end are ignored.
  if (!running_) return;
  stopRequested_ = true;
  Btn_Abort->setEnabled(false);
  L_Phase->setText(texts_.at(Txt::StoppingAfterTheCommandIn));
}

void UpdaterProgress::end() {
  running_ = false;
  hide();
}

void UpdaterProgress::closeEvent(QCloseEvent* e) {
  if (running_) e->ignore();
  else QDialog::closeEvent(e);
}

}  // namespace kv
