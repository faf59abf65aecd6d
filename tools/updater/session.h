#pragma once
// One run of a checked job against the converter: boot loader, unlock, erase, write, read back,
// signature, internal data, application. Runs on its own thread with blocking sockets; progress
// goes out through a callback.
#include <atomic>
#include <functional>
#include <memory>

#include <QString>

#include "job.h"
#include "update/protocol/protocol.h"

class QUdpSocket;

namespace kv::updater {

struct SessionTiming {
  // Every request, ERASE included, is tried this many times; the first wait follows the converter's measured round
  // trip (four times the smoothed round trip plus 20 ms, within the bounds), each further wait is
  // twice the one before, up to the longest.
  int tries = 16;
  int shortestWaitMs = 50, firstWaitLimitMs = 400, longestWaitMs = 800;
  int bootSwitchMs = 5000;  // the boot loader must answer this long after the switch at the latest
  int totalMs = 140000;     // the whole job, so the configurator (150 s) sees the end
};

struct Progress {
  int operation = 0, operations = 0;  // 1-based; 0 before the first operation
  QString text;                       // one line, as printed
  qint64 done = 0, total = 0;         // bytes of the current phase
};

class Session {
 public:
  Session(const Job& job, SessionTiming timing, std::function<void(const Progress&)> progress);
  ~Session();
  // Runs the job. On failure returns false with what failed.
  bool run(QString* error);
  // Statistics of the run.
  int requests() const { return requests_; }
  int retries() const { return retries_; }

  // A flag another thread sets to stop the run before its next request (not owned).
  void setAbortFlag(const std::atomic<bool>* flag) { abort_ = flag; }
  // After a run that was stopped by the flag: how the converter was left.
  enum class Left { Unchanged, InBootLoader, PartlyUpdated };
  bool aborted() const { return aborted_; }
  Left left() const { return !touched_ ? Left::Unchanged : inBootLoader_ ? Left::InBootLoader : Left::PartlyUpdated; }

 private:
  struct Failure {
    QString text;
  };
  struct Aborted {};
  struct Target {
    quint32 address;
    quint16 port;
  };
  proto::Packet request(Target to, quint8 command, quint32 address, const QByteArray& payload,
                        const std::vector<int>& tries);
  proto::Packet request(Target to, quint8 command, quint32 address, const QByteArray& payload) {
    return request(to, command, address, payload, waits());
  }
  std::vector<int> waits() const;
  void expectOk(const proto::Packet& reply, Target to, quint32 address);
  void enterBootLoader(const JobOperation& op);
  void runOperation(const JobOperation& op);
  // The steps of one operation, in this order.
  void unlock(Target boot);
  void eraseImageArea(const JobOperation& op);
  void writeImage(const JobOperation& op);
  void verifyImage(const JobOperation& op);
  void readImageBack(const JobOperation& op);
  void finishOperation(const JobOperation& op);
  void say(const QString& text, qint64 done = 0, qint64 total = 0);

  const Job& job_;
  SessionTiming timing_;
  std::function<void(const Progress&)> progress_;
  std::unique_ptr<QUdpSocket> socket_;
  qint64 startMs_ = 0;
  quint16 sequence_ = 0;
  bool inBootLoader_ = false, unlocked_ = false;
  int current_ = 0;
  int requests_ = 0, retries_ = 0;
  double smoothedRoundTripMs_ = -1;  // from replies to first tries only
  const std::atomic<bool>* abort_ = nullptr;
  bool aborted_ = false;
  bool touched_ = false;  // a request that may change the converter has been sent
};

}  // namespace kv::updater
