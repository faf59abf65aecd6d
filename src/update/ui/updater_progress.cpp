#include "update/ui/updater_progress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "common/ui/look.h"
#include "shell/texts.h"

namespace kv {

UpdaterProgress::UpdaterProgress(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("UpdaterProgress"));
  look::applyWindowLook(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* layout = new QVBoxLayout(this);
  L_Elapsed = new QLabel(this);
  L_Elapsed->setObjectName(QStringLiteral("L_Elapsed"));
  L_Activity = new QLabel(this);
  L_Activity->setObjectName(QStringLiteral("L_Activity"));
  L_Activity->setWordWrap(true);
  // The updater's lines may carry the converter's own words: shown as plain text, never as markup.
  L_Activity->setTextFormat(Qt::PlainText);
  layout->addWidget(L_Elapsed);
  layout->addWidget(L_Activity);
  auto* busy = new QProgressBar(this);
  busy->setRange(0, 0);  // no measure of the whole run: a moving bar shows that it goes on
  busy->setTextVisible(false);
  layout->addWidget(busy);
  setFixedSize(440, 130);
}

void UpdaterProgress::begin() {
  setWindowTitle(T(1040));
  L_Elapsed->setText(T(1041).arg(0));
  L_Activity->setText(T(1048));
  running_ = true;
  shownSeconds_ = 0;
  setModal(true);
  show();
  QCoreApplication::processEvents();
}

void UpdaterProgress::update(qint64 elapsedMs, const QStringList& newLines) {
  const qint64 seconds = elapsedMs / 1000;
  if (seconds != shownSeconds_) {
    shownSeconds_ = seconds;
    L_Elapsed->setText(T(1041).arg(seconds));
  }
  if (!newLines.isEmpty()) L_Activity->setText(newLines.last());
  // Repaint and keep the windows alive; the modality keeps the user's input away from the rest.
  QCoreApplication::processEvents();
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
