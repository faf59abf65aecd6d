// Start-up time and idle memory of the configurator.
//
// The time from process start to the main window's first paint (offscreen), against a baseline
// measured in the same run: bench_startup_label, a separate small Qt program that shows a window
// of the same size with one label. The configurator side is this program started again as a
// child (`--child WORKSPACE`), which builds the configurator's windows exactly as the program
// does. The runs are interleaved pairs (baseline, configurator, baseline, ...), after one
// unmeasured pair; the figure that counts is the median of the per-pair ratios (target <= 1.5).
// Both sides also report their resident memory once the window has painted and the event loop
// has settled.
//
// Usage: bench_startup [pairs]   (default 15)
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "first_paint.h"
#include "app/configurator_windows.h"
#include "app/main_window.h"
#include "common/messages.h"
#include "project/workspace.h"
#include "text/texts.h"
#include "spawn.h"

using namespace kv::bench;

namespace {

int child(int argc, char** argv, const QString& workspaceDir) {
  QApplication app(argc, argv);
  FirstPaint spy;
  kv::Workspace ws;
  kv::ConfiguratorWindows windows(ws, kv::textTable(), kv::messages(), workspaceDir);
  windows.mainWindow().installEventFilter(&spy);
  windows.mainWindow().show();
  return app.exec();
}

struct Run {
  double ms;
  long rss;
};

// Starts the program and times it to the "painted" line on its standard output; then reads on
// to its end for the memory figure.
Run runChild(const std::vector<std::string>& args) {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) std::exit(1);
  const double t0 = nowMs();
  const pid_t pid = startProcess(args, p[1]);
  ::close(p[1]);
  std::string out;
  double painted = -1;
  char buf[512];
  ssize_t n;
  while ((n = ::read(p[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) out.append(buf, size_t(n));
    if (painted < 0 && out.find("painted\n") != std::string::npos) painted = nowMs() - t0;
  }
  ::close(p[0]);
  const int status = waitProcess(pid);
  const size_t at = out.find("rss ");
  if (painted < 0 || status != 0 || at == std::string::npos) {
    std::fprintf(stderr, "%s did not paint its window (exit %d)\n", args[0].c_str(), status);
    std::exit(1);
  }
  return {painted, std::atol(out.c_str() + at + 4)};
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc >= 3 && std::string(argv[1]) == "--child") return child(argc, argv, QString::fromLocal8Bit(argv[2]));

  const int pairs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 15;
  const std::string label = selfFolder() + "/bench_startup_label";
  if (::access(label.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "cannot run %s: build the target bench_startup_label\n", label.c_str());
    return 1;
  }
  QTemporaryDir ws;  // a fresh workspace: its folders are made in the unmeasured pair
  const std::vector<std::string> full{selfFolder() + "/bench_startup", "--child",
                                      ws.path().toLocal8Bit().toStdString()},
      base{label};
  std::vector<double> fullMs, baseMs;
  long fullRss = -1, baseRss = -1;
  for (int i = 0; i <= pairs; ++i) {
    const Run b = runChild(base);
    const Run f = runChild(full);
    if (i == 0) continue;
    baseMs.push_back(b.ms), fullMs.push_back(f.ms);
    fullRss = f.rss, baseRss = b.rss;
  }
  std::printf("start-up to first paint (offscreen), %d interleaved pairs\n", pairs);
  std::printf("  configurator              %8.1f ms median\n", median(fullMs));
  std::printf("  window with one label     %8.1f ms median (bench_startup_label)\n", median(baseMs));
  std::printf("  median pair ratio         %8.2f (target <= 1.5)\n", medianRatio(fullMs, baseMs));
  std::printf("resident memory after start-up: configurator %ld KiB, window with one label %ld KiB\n", fullRss,
              baseRss);
  return 0;
}
