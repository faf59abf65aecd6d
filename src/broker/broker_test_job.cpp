/*
 * Runs runBrokerTest on a detached thread and turns its observer callbacks into queued calls on
 * the job's own thread, where onStarted, onDone and onFinished update result_ and emit the
 * signals. The worker and the job share a Shared block through a shared_ptr: the cancel flag, and
 * a job pointer guarded by a mutex. Cancel or the watchdog ends the test at once through
 * stopEarly, which detaches that block so later posts from the still running worker reach nothing,
 * and writes the verdict into the current stage itself.
 */
#include "broker/broker_test_job.h"

#include <mutex>
#include <thread>

#include <QDateTime>

namespace kv {

// What the worker shares with the job: the cancel flag, and the job while it still listens.
struct BrokerTestJob::Shared {
  std::atomic<bool> cancel{false};
  std::mutex mutex;
  BrokerTestJob* job = nullptr;

  // The mutex is held while the call is queued, so detach cannot clear `job` between the check and
  // the queuing; after detach every report of the worker is dropped.
  template <typename F>
  void post(F f) {
    std::lock_guard lock(mutex);
    if (job) QMetaObject::invokeMethod(job, std::move(f), Qt::QueuedConnection);
  }
  // Sets the cancel flag before clearing the pointer, so the worker polling it can stop while its
  // remaining posts go nowhere.
  void detach() {
    cancel = true;
    std::lock_guard lock(mutex);
    job = nullptr;
  }
};

BrokerTestJob::BrokerTestJob(QObject* parent) : QObject(parent) {
  watchdog_.setSingleShot(true);
  connect(&watchdog_, &QTimer::timeout, this, [this] { stopEarly(StageVerdict::TimedOut); });
}

BrokerTestJob::~BrokerTestJob() {
  if (shared_) shared_->detach();
}

void BrokerTestJob::start(const BrokerSettings& settings, const BrokerTestOptions& options) {
  if (running_) return;
  running_ = true;
  leftWorker_ = false;
  result_ = {};
  // One placeholder report per stage, in stage order, so onDone and stopEarly can index the vector
  // by the stage's value.
  for (int i = 0; i < kBrokerStageCount; ++i) result_.stages.push_back({BrokerStage(i)});
  current_ = BrokerStage::Resolve;
  timeoutMs_ = options.timeoutMs;
  stageAt_ = QDateTime::currentMSecsSinceEpoch();
  shared_ = std::make_shared<Shared>();
  shared_->job = this;
  // The test ends itself at its time-out; this only covers a name lookup that hangs longer.
  watchdog_.start(options.timeoutMs + 1000);
  // The thread holds its own copy of the shared block, so the block outlives the job; `this` is
  // only used inside posted calls, which are queued only while the block still names the job.
  std::thread([shared = shared_, settings, options, this] {
    BrokerTestObserver observer;
    observer.stageStarted = [&](BrokerStage st) { shared->post([this, st] { onStarted(st); }); };
    observer.stageDone = [&](const StageReport& r) { shared->post([this, r] { onDone(r); }); };
    const BrokerTestResult result = runBrokerTest(settings, options, observer, shared->cancel);
    shared->post([this, result] { onFinished(result); });
  }).detach();
}

void BrokerTestJob::cancel() {
  if (running_) stopEarly(StageVerdict::Cancelled);
}

void BrokerTestJob::onStarted(BrokerStage stage) {
  current_ = stage;
  stageAt_ = QDateTime::currentMSecsSinceEpoch();
  emit stageStarted(stage);
}

void BrokerTestJob::onDone(const StageReport& report) {
  result_.stages[size_t(report.stage)] = report;
  emit stageDone(report);
}

void BrokerTestJob::onFinished(const BrokerTestResult& result) {
  watchdog_.stop();
  running_ = false;
  shared_.reset();
  result_ = result;
  emit finished(result_);
}

void BrokerTestJob::stopEarly(StageVerdict verdict) {
  if (!running_) return;
  shared_->detach();
  shared_.reset();
  leftWorker_ = true;
  watchdog_.stop();
  running_ = false;
  StageReport& r = result_.stages[size_t(current_)];
  r.verdict = verdict;
  r.reason = verdict == StageVerdict::TimedOut ? StageReason::NoAnswer : StageReason::None;
  // The time-out in whole seconds, rounded up: 10000 ms gives "10", 10500 ms gives "11".
  r.arg = QString::number((timeoutMs_ + 999) / 1000);
  r.ms = QDateTime::currentMSecsSinceEpoch() - stageAt_;
  for (StageReport& s : result_.stages)
    if (s.stage > current_) s.verdict = StageVerdict::Skipped;
  emit stageDone(r);
  emit finished(result_);
}

}  // namespace kv
