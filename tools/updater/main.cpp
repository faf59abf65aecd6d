// Ethernet_Update: the device updater. Reads Ethernet_Update.xml from its own folder (or the job
// file named with --job, so that several updates can run side by side), checks the whole job, then transfers the images to the converter (docs/update-protocol.md) while a small
// window shows each operation. Exit code 0: done; 1: the transfer failed; 2: the job is not usable.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

#include "job.h"
#include "session.h"

#ifdef _WIN32
#include "common/win/end_event.h"
#endif

namespace {

void printLine(const QString& line) {
  std::fputs((line + u'\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

// The configurator may wait on this event; setting it only shortens its wait.
void signalConfigurator() {
#ifdef _WIN32
  kv::win::signalEndEvent();
#endif
}

class ProgressWindow : public QWidget {
 public:
  explicit ProgressWindow(const QString& title) {
    setObjectName(QStringLiteral("UpdaterWindow"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Ethernet Update") : title);
    auto* layout = new QVBoxLayout(this);
    operation_ = new QLabel(this);
    phase_ = new QLabel(this);
    phase_->setWordWrap(true);
    // What the converter says is shown as it is, never interpreted as rich text.
    operation_->setTextFormat(Qt::PlainText);
    phase_->setTextFormat(Qt::PlainText);
    bar_ = new QProgressBar(this);
    layout->addWidget(operation_);
    layout->addWidget(phase_);
    layout->addWidget(bar_);
    setFixedSize(520, 130);
  }
  void showProgress(const kv::updater::Progress& p) {
    if (p.operation > 0) operation_->setText(QStringLiteral("Operation %1 of %2").arg(p.operation).arg(p.operations));
    phase_->setText(p.text);
    bar_->setRange(0, p.total > 0 ? 1000 : 0);
    if (p.total > 0) bar_->setValue(int(p.done * 1000 / p.total));
  }

 private:
  QLabel *operation_, *phase_;
  QProgressBar* bar_;
};

// The phase of a progress text, as the configurator names it in the user's language.
QString phaseOf(const QString& text) {
  static const struct {
    const char* prefix;
    const char* phase;
  } phases[] = {{"Operation ", "operation"},
                {"Switching ", "boot"},
                {"Boot loader", "boot"},
                {"Erasing", "erase"},
                {"Writing the start signature", "signature"},
                {"Writing internal data", "internal"},
                {"Writing ", "write"},
                {"Reading back", "verify"},
                {"Verifying ", "crc"},
                {"Starting ", "start"}};
  for (const auto& p : phases)
    if (text.startsWith(QLatin1String(p.prefix))) return QLatin1String(p.phase);
  return QStringLiteral("other");
}

// A line for the configurator beside each progress text:
//   @PROGRESS <operation> <operations> <phase> <percent of the phase, -1 when unknown> <file name>
QString progressLine(const kv::updater::Progress& p, const kv::updater::Job& job) {
  const int percent = p.total > 0 ? int(p.done * 100 / p.total) : -1;
  const QString file = p.operation > 0 && p.operation <= int(job.operations.size())
                           ? QFileInfo(job.operations[size_t(p.operation - 1)].fileName).fileName()
                           : QString();
  return QStringLiteral("@PROGRESS %1 %2 %3 %4 %5")
      .arg(p.operation)
      .arg(p.operations)
      .arg(phaseOf(p.text))
      .arg(percent)
      .arg(file);
}

void prepareProcess() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  // Without a display the progress window is drawn off screen; the job still runs.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
#ifndef _WIN32
  // Whoever started us may stop reading our output (the configurator stops waiting after 150 s,
  // or ends): the job still runs to its end.
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

QString jobPathFrom(QCoreApplication& app) {
  QCommandLineParser cli;
  cli.setApplicationDescription(QStringLiteral("Transfers the images of a job file to the converter."));
  cli.addHelpOption();
  const QCommandLineOption jobOption("job", "The job file (default: Ethernet_Update.xml beside the program).", "file");
  cli.addOption(jobOption);
  cli.process(app);
  return cli.isSet(jobOption) ? QFileInfo(cli.value(jobOption)).absoluteFilePath()
                              : QCoreApplication::applicationDirPath() + QStringLiteral("/Ethernet_Update.xml");
}

std::atomic<bool> g_abortAsked{false};

// Ctrl-C in the terminal that started the configurator or the command line reaches us too;
// they decide: they send ABORT, and end us when they must.
void watchInputForAbort() {
  std::signal(SIGINT, SIG_IGN);
  std::thread([] {
    char line[64];
    while (std::fgets(line, sizeof line, stdin))
      if (std::strncmp(line, "ABORT", 5) == 0) g_abortAsked = true;
  }).detach();
}

void reportResult(const kv::updater::Session& session, const kv::updater::Job& job, bool ok, const QString& error) {
  if (ok) {
    // What was written, and whether it was read back and found identical:
    //   @IMAGE <operation> <bytes> <1 read back | 0 not read back> <file name>
    for (const kv::updater::JobOperation& op : job.operations)
      printLine(QStringLiteral("@IMAGE %1 %2 %3 %4")
                    .arg(op.number)
                    .arg(op.image.size())
                    .arg(op.readBack ? 1 : 0)
                    .arg(QFileInfo(op.fileName).fileName()));
    printLine(
        QStringLiteral("Update complete (%1 requests, %2 repeated)").arg(session.requests()).arg(session.retries()));
    return;
  }
  if (session.aborted()) {
    // How the converter was left: unchanged, in-boot-loader or partly-updated.
    const char* left = session.left() == kv::updater::Session::Left::Unchanged      ? "unchanged"
                       : session.left() == kv::updater::Session::Left::InBootLoader ? "in-boot-loader"
                                                                                    : "partly-updated";
    printLine(QStringLiteral("@ABORTED %1").arg(QLatin1String(left)));
  }
  printLine(QStringLiteral("FAILED: ") + error);
}

// Runs the session on a worker thread while the event loop keeps the window (if any) drawn.
bool transfer(QCoreApplication& app, const kv::updater::Job& job, bool withWindow) {
  std::unique_ptr<ProgressWindow> window;
  if (withWindow) {
    window = std::make_unique<ProgressWindow>(job.title);
    window->show();
  }
  kv::updater::Session session(job, {}, [w = window.get(), &job](const kv::updater::Progress& p) {
    printLine(p.text);
    printLine(progressLine(p, job));
    if (w)
      QMetaObject::invokeMethod(
          w, [w, p] { w->showProgress(p); }, Qt::QueuedConnection);
  });
  session.setAbortFlag(&g_abortAsked);
  bool ok = false;
  QString error;
  QThread* worker = QThread::create([&] { ok = session.run(&error); });
  QObject::connect(worker, &QThread::finished, &app, &QCoreApplication::quit);
  worker->start();
  app.exec();
  worker->wait();
  delete worker;
  reportResult(session, job, ok, error);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  prepareProcess();
  // Started by the configurator or the command line, which show the progress themselves from our
  // "@" lines and may ask for a stop with a line "ABORT" on our input: then no window of our own,
  // and no window system to start either.
  const bool forConfigurator = qEnvironmentVariableIsSet("KOLVANE_UPDATER_FOR_CONFIGURATOR");
  std::unique_ptr<QCoreApplication> application(forConfigurator ? new QCoreApplication(argc, argv)
                                                                : new QApplication(argc, argv));
  QCoreApplication& app = *application;
  const QString jobPath = jobPathFrom(app);

  kv::updater::Job job;
  QString error;
  printLine(QStringLiteral("Checking the job %1").arg(QDir::toNativeSeparators(jobPath)));
  if (!kv::updater::readJob(jobPath, &job, &error)) {
    printLine(QStringLiteral("FAILED: ") + error);
    signalConfigurator();
    return 2;
  }
  if (forConfigurator) watchInputForAbort();
  const bool ok = transfer(app, job, !forConfigurator);
  signalConfigurator();
  return ok ? 0 : 1;
}
