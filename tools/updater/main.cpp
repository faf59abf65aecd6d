// Ethernet_Update: the device updater. Reads Ethernet_Update.xml from its own folder, checks the
// whole job, then transfers the images to the converter (docs/update-protocol.md) while a small
// window shows each operation. Exit code 0: done; 1: the transfer failed; 2: the job is not usable.
#include <csignal>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

#include "job.h"
#include "session.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

void printLine(const QString& line) {
  std::fputs((line + u'\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

// The configurator may wait on this event; setting it only shortens its wait.
void signalConfigurator() {
#ifdef _WIN32
  if (HANDLE h = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"HandleCed")) {
    SetEvent(h);
    CloseHandle(h);
  }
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

}  // namespace

int main(int argc, char** argv) {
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
  QApplication app(argc, argv);
  const QString jobPath = QCoreApplication::applicationDirPath() + QStringLiteral("/Ethernet_Update.xml");

  kv::updater::Job job;
  QString error;
  printLine(QStringLiteral("Checking the job %1").arg(QDir::toNativeSeparators(jobPath)));
  if (!kv::updater::readJob(jobPath, &job, &error)) {
    printLine(QStringLiteral("FAILED: ") + error);
    signalConfigurator();
    return 2;
  }

  ProgressWindow window(job.title);
  window.show();
  kv::updater::Session session(job, {}, [&window](const kv::updater::Progress& p) {
    printLine(p.text);
    QMetaObject::invokeMethod(&window, [&window, p] { window.showProgress(p); }, Qt::QueuedConnection);
  });
  bool ok = false;
  QThread* worker = QThread::create([&] { ok = session.run(&error); });
  QObject::connect(worker, &QThread::finished, &app, &QCoreApplication::quit);
  worker->start();
  app.exec();
  worker->wait();
  delete worker;

  if (ok) {
    printLine(QStringLiteral("Update complete (%1 requests, %2 repeated)").arg(session.requests()).arg(session.retries()));
  } else {
    printLine(QStringLiteral("FAILED: ") + error);
  }
  signalConfigurator();
  return ok ? 0 : 1;
}
