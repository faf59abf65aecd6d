#pragma once
// Runs the simulated converter and the device updater as the tests need them.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace kv::test {

// The simulated converter as a child process; stopped (and its dumps written) at the end.
class SimProcess {
 public:
  ~SimProcess() { stop(); }

  // Starts converter-sim with `args` and waits until it listens.
  ::testing::AssertionResult start(const QStringList& args) {
    started_ = true;
    p_.setProcessChannelMode(QProcess::MergedChannels);
    p_.start(QStringLiteral(CONVERTER_SIM), args);
    if (!p_.waitForStarted(5000)) return ::testing::AssertionFailure() << p_.errorString().toStdString();
    QElapsedTimer t;
    t.start();
    while (!output_.contains("listening") && t.elapsed() < 5000) {
      if (!p_.waitForReadyRead(100) && p_.state() == QProcess::NotRunning) break;
      output_ += p_.readAll();
    }
    if (!output_.contains("listening"))
      return ::testing::AssertionFailure() << "converter-sim did not start: " << output_.toStdString();
    return ::testing::AssertionSuccess();
  }
  // Stops the simulator (it writes its dumps) and returns its output.
  QByteArray stop() {
    if (!started_) return {};
    if (p_.state() != QProcess::NotRunning) {
      p_.terminate();
      if (!p_.waitForFinished(5000)) {
        p_.kill();
        p_.waitForFinished(2000);
      }
    }
    output_ += p_.readAll();
    return output_;
  }
  int exitCode() const { return p_.exitCode(); }

 private:
  QProcess p_;
  QByteArray output_;
  bool started_ = false;
};

// A copy of the device updater in `folder` (it reads its job from its own folder).
inline QString installUpdater(const QString& folder) {
  const QString target = folder + QStringLiteral("/Ethernet_Update");
  QFile::remove(target);
  EXPECT_TRUE(QFile::copy(QStringLiteral(UPDATER_PROGRAM), target));
  QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return target;
}

// Bytes that look like an image: the same for the same seed.
inline QByteArray imageBytes(int size, quint32 seed) {
  QRandomGenerator rng(seed);
  QByteArray b(size, '\0');
  for (char& c : b) c = char(rng.bounded(256));
  return b;
}

}  // namespace kv::test
