#pragma once
// The modal window shown while the device updater runs: the elapsed time and the updater's
// latest line. The rest of the program waits behind it; it cannot be closed by the user.
#include <QDialog>

class QLabel;

namespace kv {

class UpdaterProgress : public QDialog {
  Q_OBJECT
 public:
  explicit UpdaterProgress(QWidget* parent = nullptr);
  void begin();
  void update(qint64 elapsedMs, const QStringList& newLines);
  void end();

  QLabel* L_Elapsed;
  QLabel* L_Activity;

 public slots:
  void reject() override {}  // Escape and the close button do nothing while the updater runs

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  bool running_ = false;
  qint64 shownSeconds_ = -1;
};

}  // namespace kv
