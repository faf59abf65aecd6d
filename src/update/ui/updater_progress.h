#pragma once
// The window shown while the device updater runs: which operation of how many, the phase with its
// percentage, the elapsed time, all in the user's language, and Abort. The updater reports its
// progress in "@" lines on its output; the rest of the program waits behind this window.
#include "common/ui/dialog_frame.h"

class QLabel;
class QProgressBar;

namespace kv {

class TextTable;

class UpdaterProgress : public DialogFrame {
  Q_OBJECT
 public:
  explicit UpdaterProgress(const TextTable& texts, QWidget* parent = nullptr);
  void Set_Lang() override;
  void begin();
  // The time since the start and the updater's lines since the last call.
  void update(qint64 elapsedMs, const QStringList& newLines);
  void end();
  // True once the user asked to stop.
  bool stopRequested() const { return stopRequested_; }

  QLabel* L_Elapsed;
  QLabel* L_Operation;
  QLabel* L_Phase;
  QProgressBar* PB_Phase;
  QPushButton* Btn_Abort;  // the frame's Cancel button

 public slots:
  void reject() override {}  // Escape and the close button do nothing while the updater runs

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void Btn_AbortClick();
  const TextTable& texts_;
  bool running_ = false;
  bool stopRequested_ = false;
  qint64 shownSeconds_ = -1;
};

// The text of a phase the updater names in its "@PROGRESS" lines, in the user's language.
QString updaterPhaseText(const TextTable& texts, const QString& phase);

}  // namespace kv
