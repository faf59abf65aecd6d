// Start-up time and idle memory of the configurator.
//
// The time from process start to the main window's first paint (offscreen), measured against a
// baseline in the same run: a bare Qt program that shows an empty main window of the same size.
// Both are this program started again as a child (`--child full` / `--child bare`), alternately,
// so that loading the larger binary counts too. The full child also reports its resident memory
// once the window has painted and the event loop has settled.
//
// Usage: bench_startup [runs]   (default 15)
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "shell/ui/application.h"
#include "shell/ui/main_window.h"
#include "shell/workspace.h"

namespace {

long residentKiB() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && !done) {
      done = true;
      std::printf("painted\n");
      std::fflush(stdout);
      if (quitAtPaint) {
        QCoreApplication::quit();
        return QObject::eventFilter(o, e);
      }
      QTimer::singleShot(300, [] {
        std::printf("rss %ld\n", residentKiB());
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
    return QObject::eventFilter(o, e);
  }
  bool done = false;
  bool quitAtPaint = false;  // for profiling the way to the first paint alone
};

int child(int argc, char** argv, const std::string& mode, const QString& workspaceDir) {
  const bool full = mode == "full";
  QApplication app(argc, argv);
  FirstPaint spy;
  spy.quitAtPaint = qEnvironmentVariableIsSet("KOLVANE_BENCH_QUIT_AT_PAINT");
  if (full) {
    kv::ConfiguratorWindows windows(kv::workspace(), workspaceDir);
    windows.mainWindow().installEventFilter(&spy);
    windows.mainWindow().show();
    return app.exec();
  }
  QWidget bare;
  bare.setFixedSize(694, 484);
  // "label": the bare window with one line of text, to show what the font system's first use
  // costs by itself.
  if (mode == "label") (new QLabel(QStringLiteral("Begin"), &bare))->move(16, 84);
  bare.installEventFilter(&spy);
  bare.show();
  return app.exec();
}

struct Run {
  double ms;
  long rss;
};

Run runChild(const QString& self, const char* mode, const QString& ws) {
  QProcess p;
  QElapsedTimer t;
  t.start();
  p.start(self, {QStringLiteral("--child"), QString::fromLatin1(mode), ws});
  p.waitForStarted();
  double painted = -1;
  QByteArray out;
  while (p.state() != QProcess::NotRunning || p.bytesAvailable()) {
    p.waitForReadyRead(50);
    out += p.readAllStandardOutput();
    if (painted < 0 && out.contains("painted")) painted = double(t.nsecsElapsed()) / 1e6;
  }
  long rss = -1;
  const int at = out.indexOf("rss ");
  if (at >= 0) rss = out.mid(at + 4).trimmed().toLong();
  return {painted, rss};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc >= 4 && std::string(argv[1]) == "--child")
    return child(argc, argv, argv[2], QString::fromLocal8Bit(argv[3]));

  const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 15;
  QCoreApplication app(argc, argv);
  QTemporaryDir ws;  // a fresh workspace: folders are created on the first run
  const QString self = QCoreApplication::applicationFilePath();
  std::vector<double> full, bare, label;
  long rss = -1, bareRss = -1;
  for (int i = 0; i < runs; ++i) {
    Run b = runChild(self, "bare", ws.path());
    Run f = runChild(self, "full", ws.path());
    label.push_back(runChild(self, "label", ws.path()).ms);
    bare.push_back(b.ms);
    full.push_back(f.ms);
    rss = f.rss;
    bareRss = b.rss;
  }
  const double mf = median(full), mb = median(bare);
  std::printf("start-up to first paint, median of %d runs\n", runs);
  std::printf("  configurator  %8.1f ms\n  bare window   %8.1f ms\n  ratio         %8.2f (target <= 1.5)\n", mf,
              mb, mf / mb);
  std::printf("  bare window with one label %8.1f ms (the font system's first use alone: ratio %.2f)\n",
              median(label), median(label) / mb);
  std::printf("resident memory after start-up: configurator %ld KiB, bare window %ld KiB\n", rss, bareRss);
  return 0;
}
