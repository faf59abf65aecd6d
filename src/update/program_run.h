#pragma once
// Start_Program: starts a program and waits until it ends or a time limit passes. While it waits,
// a callback runs about every 10 ms (the update window shows the elapsed time and the program's
// latest line there).
#include <functional>

#include <QString>
#include <QStringList>

class QProcess;

namespace kv {

struct ProgramOutcome {
  // Ended: the program was ended at once because `endNow` asked for it.
  enum class State { NotStarted, Finished, TimedOut, Ended } state = State::NotStarted;
  int exitCode = -1;
  bool crashed = false;
  QString error;   // why the program could not be started
  QString output;  // everything the program wrote to its standard output and error
};

struct ProgramWait {
  int limitMs = 150000;
  // Called between two looks at the program: the time since the start and the lines the program
  // wrote since the last call.
  std::function<void(qint64 elapsedMs, const QStringList& newLines)> tick;
  // Variables added to the program's environment.
  QStringList environment;  // "NAME=value"
  // Asked between two looks: once it answers true, the line "ABORT" goes to the program's
  // input (the program decides when to stop; the wait goes on until it ends).
  std::function<bool()> stopRequested;
  // Asked between two looks: once it answers true, the program is ended at once (killed).
  std::function<bool()> endNow;
};

// Starts `program` with `arguments` (`hidden` asks for no window where the system has windows)
// and waits. A program that is still running when the limit passes keeps running on its own.
ProgramOutcome Start_Program(const QString& program, const QStringList& arguments, bool hidden,
                             const ProgramWait& wait = {});

// The device updater beside the configurator.
QString updaterProgramPath(const QString& workspaceFolder);

}  // namespace kv

namespace kv {

// What the device updater says went wrong: the text of its last "FAILED: " line, otherwise its
// last line; empty when it wrote nothing.
QString updaterFailure(const QString& output);

}  // namespace kv
