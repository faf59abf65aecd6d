/*
 * Runs an external program with its standard output and error merged, and polls it about every 10
 * ms. Polling stops when the program ends, the time limit passes, or the caller asks for it to be
 * killed. Each poll gathers complete output lines, reports them with the elapsed time through
 * tick, and may send ABORT once. A program still running at the limit is left to run, with its
 * output drained and its QProcess deleted once it finishes. updaterFailure reads the collected
 * output afterwards.
 */
#include "update/program_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#ifdef _WIN32
#include "common/win/end_event.h"
#include "common/win/process_window.h"
#endif

namespace kv {

namespace {

// The event the updater may set to end a wait early (Windows only; elsewhere the wait ends when
// the process does).
class EndEvent {
 public:
#ifdef _WIN32
  void clear() { event_.clear(); }
  // Waits on the event, then polls the process without waiting, so its state and buffered output
  // are brought up to date.
  void wait(QProcess& p, int ms) {
    event_.wait(ms);
    p.waitForFinished(0);
  }

 private:
  win::EndEvent event_;
#else
  void clear() {}
  void wait(QProcess& p, int ms) { p.waitForFinished(ms); }
#endif
};

// Moves each complete line out of pending and keeps an unfinished tail there for the next call;
// every line goes into all, but only non-empty trimmed lines are returned.
QStringList takeLines(QProcess& p, QByteArray& pending, QString& all) {
  pending += p.readAll();
  QStringList lines;
  for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
    QString line = QString::fromUtf8(pending.left(nl)).trimmed();
    pending.remove(0, nl + 1);
    all += line + u'\n';
    if (!line.isEmpty()) lines << line;
  }
  return lines;
}

}  // namespace

QString updaterProgramPath(const QString& workspaceFolder) {
#ifdef _WIN32
  return QDir::toNativeSeparators(workspaceFolder + QStringLiteral("/Ethernet_Update.exe"));
#else
  return QDir::toNativeSeparators(workspaceFolder + QStringLiteral("/Ethernet_Update"));
#endif
}

ProgramOutcome Start_Program(const QString& program, const QStringList& arguments, bool hidden,
                             const ProgramWait& wait) {
  ProgramOutcome out;
  auto* process = new QProcess;
  process->setProcessChannelMode(QProcess::MergedChannels);
#ifdef _WIN32
  process->setCreateProcessArgumentsModifier(
      [hidden](QProcess::CreateProcessArguments* a) { win::setStartWindow(a->startupInfo, hidden); });
#else
  Q_UNUSED(hidden);
#endif
  if (!wait.environment.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Splits at the first "=": "A=b=c" sets A to "b=c".
    for (const QString& v : wait.environment) env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    process->setProcessEnvironment(env);
  }
  EndEvent event;
  QElapsedTimer timer;
  timer.start();
  process->start(program, arguments);
  event.clear();
  // Allows ten seconds to start; on failure the outcome stays NotStarted and carries the error
  // text.
  if (!process->waitForStarted(10000)) {
    out.error = process->errorString();
    delete process;
    return out;
  }
  QByteArray pending;
  bool stopSent = false;
  for (;;) {
    event.wait(*process, 10);
    QStringList lines = takeLines(*process, pending, out.output);
    const bool ended = process->state() == QProcess::NotRunning;
    if (ended && !pending.isEmpty()) {  // a last line without its line break
      out.output += QString::fromUtf8(pending);
      if (!pending.trimmed().isEmpty()) lines << QString::fromUtf8(pending).trimmed();
      pending.clear();
    }
    if (wait.tick) wait.tick(timer.elapsed(), lines);
    // stopSent limits ABORT to one write, even if stopRequested keeps answering true.
    if (!ended && !stopSent && wait.stopRequested && wait.stopRequested()) {
      stopSent = true;
      process->write("ABORT\n");
      process->waitForBytesWritten(100);
    }
    if (!ended && wait.endNow && wait.endNow()) {
      // After the kill, any output still buffered is collected into out.output before the process
      // is deleted.
      process->kill();
      process->waitForFinished(5000);
      takeLines(*process, pending, out.output);
      out.state = ProgramOutcome::State::Ended;
      out.crashed = true;
      delete process;
      return out;
    }
    // Tested after tick, so the last lines and the final elapsed time are always reported.
    if (ended || timer.elapsed() >= wait.limitMs) break;
  }
  if (process->state() != QProcess::NotRunning) {
    // Stop waiting; the program goes on. Its output is drained until it ends, then it is reaped.
    // The process object is deliberately left without an owner: destroying it would kill the
    // program, which must be able to finish even after the configurator has ended.
    out.state = ProgramOutcome::State::TimedOut;
    QObject::connect(process, &QProcess::readyRead, process, [process] { process->readAll(); });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return out;
  }
  out.state = ProgramOutcome::State::Finished;
  // crashed reflects the exit status only; a non-zero exit code alone does not set it.
  out.crashed = process->exitStatus() == QProcess::CrashExit;
  out.exitCode = process->exitCode();
  delete process;
  return out;
}

}  // namespace kv

namespace kv {

QString updaterFailure(const QString& output) {
  const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
  // Searches from the end: "FAILED: no reply" gives "no reply"; without such a line the last
  // non-empty line is used.
  for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
    const QString line = it->trimmed();
    if (line.startsWith(QLatin1String("FAILED: "))) return line.mid(8);
  }
  for (auto it = lines.crbegin(); it != lines.crend(); ++it)
    if (!it->trimmed().isEmpty()) return it->trimmed();
  return {};
}

}  // namespace kv
