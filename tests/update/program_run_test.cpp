// Starting a program and waiting for it, with small shell scripts standing in for the updater.
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "update/program_run.h"

namespace kv {
namespace {

// Writes body after a "#!/bin/sh" line into the temporary directory and returns its path, so each
// test gets its own runnable script.
QString script(const test::TempDir& dir, const char* name, const QByteArray& body) {
  const QString path = dir.file(QLatin1String(name));
  test::writeFile(path, "#!/bin/sh\n" + body);
  // Only the owner gets execute permission, which lets the script be run directly as a program.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

TEST(StartProgram, WaitsForTheEndAndPassesItsLines) {
  test::TempDir dir;
  // Output goes to both stdout and stderr, and the last line has no newline; the expected list
  // shows all three lines arrive in order.
  const QString p =
      script(dir, "job.sh", "echo 'Erasing'\nsleep 0.2\necho 'Writing' >&2\nprintf 'FAILED: no answer'\nexit 3\n");
  QStringList seen;
  int ticks = 0;
  ProgramWait wait;
  wait.tick = [&](qint64, const QStringList& lines) {
    ++ticks;
    seen << lines;
  };
  const ProgramOutcome out = Start_Program(p, {}, false, wait);
  EXPECT_EQ(out.state, ProgramOutcome::State::Finished);
  EXPECT_EQ(out.exitCode, 3);
  EXPECT_FALSE(out.crashed);
  EXPECT_EQ(seen, (QStringList{"Erasing", "Writing", "FAILED: no answer"}));
  // The 0.2 s sleep keeps the script running across many ticks, so more than five calls show the
  // wait kept handing control back.
  EXPECT_GT(ticks, 5);  // the caller got its turn while the program ran
  EXPECT_EQ(updaterFailure(out.output), QStringLiteral("no answer"));
}

TEST(StartProgram, StopsWaitingAtTheLimitAndLeavesTheProgramRunning) {
  test::TempDir dir;
  const QString marker = dir.file(QStringLiteral("still-running"));
  // The script needs about 1 s, well past the 300 ms limit; the marker file proves it kept running
  // afterwards.
  const QString p = script(dir, "slow.sh", "sleep 1\ntouch '" + marker.toUtf8() + "'\n");
  ProgramWait wait;
  wait.limitMs = 300;
  QElapsedTimer timer;
  timer.start();
  const ProgramOutcome out = Start_Program(p, {}, false, wait);
  EXPECT_EQ(out.state, ProgramOutcome::State::TimedOut);
  // An upper bound of 900 ms shows the wait ended near the limit, not when the script finished.
  EXPECT_LT(timer.elapsed(), 900);
  // The program was not killed: it finishes its work after the wait ended.
  for (int i = 0; i < 300 && !QFile::exists(marker); ++i) QThread::msleep(10);
  EXPECT_TRUE(QFile::exists(marker));
}

TEST(StartProgram, MissingProgramIsNotStarted) {
  test::TempDir dir;
  // Nothing was written to this path, so the file does not exist.
  const ProgramOutcome out = Start_Program(dir.file(QStringLiteral("Ethernet_Update")), {}, false);
  EXPECT_EQ(out.state, ProgramOutcome::State::NotStarted);
  EXPECT_FALSE(out.error.isEmpty());
}

TEST(StartProgram, FailureTextOfTheUpdater) {
  const struct {
    const char* output;
    const char* failure;
  } cases[] = {
      {"Checking the job\nFAILED: Operation 2: cannot read bank2.bin\n", "Operation 2: cannot read bank2.bin"},
      {"FAILED: first\nmore\nFAILED: second\n", "second"},
      {"Checking the job\nSegmentation fault\n\n", "Segmentation fault"},
      {"", ""},
  };
  // The failure text is what follows the last "FAILED: " prefix; without that prefix it is the
  // last non-empty line, and empty output gives empty text.
  for (const auto& c : cases)
    EXPECT_EQ(updaterFailure(QString::fromUtf8(c.output)), QString::fromUtf8(c.failure)) << c.output;
}

}  // namespace
}  // namespace kv
