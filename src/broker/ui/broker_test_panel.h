#pragma once
// The broker test in a window: a "Test Broker" button (Cancel Test while a test runs), the
// choice to send the project's last will and connection message, and the stages as they end.
// The test runs on a worker thread; the window never waits for it.
#include <functional>

#include <QWidget>

#include "broker/broker_test_job.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace kv {

class TextTable;

class BrokerTestPanel : public QWidget {
  Q_OBJECT
 public:
  explicit BrokerTestPanel(const TextTable& texts, QWidget* parent = nullptr);

  // The values to test, read when the button is pressed; false with the reason when they
  // cannot be used (a certificate file that cannot be read).
  std::function<bool(BrokerSettings* settings, QString* error)> settingsSource;
  int timeoutMs = 10000;

  void Set_Lang();
  // Lays the panel out for `width` and returns its height.
  int arrange(int width);
  BrokerTestJob& job() { return job_; }
  // Ends a running test and clears the result (the window closed).
  void reset();

  QPushButton* Btn_Test_Broker = nullptr;
  QCheckBox* CB_Broker_Test_Will = nullptr;
  QLabel* L_Broker_Test_Result = nullptr;

 signals:
  // The result display grew or shrank: the owner lays its rows out again.
  void heightChanged();

 private:
  void Btn_Test_BrokerClick();
  void showResult();

  const TextTable& texts_;
  BrokerTestJob job_;
  QString heading_;
  bool hasResult_ = false;
  BrokerStage runningStage_ = BrokerStage::Resolve;
};

}  // namespace kv
