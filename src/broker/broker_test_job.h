#pragma once
// The broker test on a worker thread, for the window and the command line: stages are reported
// as signals on the thread that owns the job, Cancel answers at once, and the whole test ends at
// its time-out even while the system is still resolving a name.
#include <memory>

#include <QObject>
#include <QTimer>

#include "broker/broker_test.h"

namespace kv {

class BrokerTestJob : public QObject {
  Q_OBJECT
 public:
  explicit BrokerTestJob(QObject* parent = nullptr);
  ~BrokerTestJob() override;

  // Starts a test; ignored while one runs.
  void start(const BrokerSettings& settings, const BrokerTestOptions& options);
  // Ends the running test at once: the current stage is reported as cancelled.
  void cancel();
  bool running() const { return running_; }
  const BrokerTestResult& result() const { return result_; }
  // The last test ended by Cancel or the watchdog while its worker thread still ran.
  bool leftWorkerRunning() const { return leftWorker_; }

 signals:
  void stageStarted(kv::BrokerStage stage);
  void stageDone(const kv::StageReport& report);
  void finished(const kv::BrokerTestResult& result);

 private:
  struct Shared;
  void onStarted(BrokerStage stage);
  void onDone(const StageReport& report);
  void onFinished(const BrokerTestResult& result);
  void stopEarly(StageVerdict verdict);

  std::shared_ptr<Shared> shared_;
  QTimer watchdog_;
  BrokerTestResult result_;
  BrokerStage current_ = BrokerStage::Resolve;
  qint64 stageAt_ = 0;  // when the current stage began
  int timeoutMs_ = 0;
  bool running_ = false;
  bool leftWorker_ = false;
};

}  // namespace kv
