#pragma once
// What the start-up benchmark's two sides report, the same way: "painted" on standard output at
// the first paint of the watched window, then, once the event loop has settled, "rss <KiB>" (the
// resident memory) before quitting. Qt only, no configurator code: the baseline window uses it too.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>

namespace kv::bench {

inline long residentKiB() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && !done_) {
      done_ = true;
      std::printf("painted\n");
      std::fflush(stdout);
      // KOLVANE_BENCH_QUIT_AT_PAINT: quit at once, for profiling the way to the first paint alone.
      QTimer::singleShot(qEnvironmentVariableIsSet("KOLVANE_BENCH_QUIT_AT_PAINT") ? 0 : 300, [] {
        std::printf("rss %ld\n", residentKiB());
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
    return QObject::eventFilter(o, e);
  }

 private:
  bool done_ = false;
};

}  // namespace kv::bench
