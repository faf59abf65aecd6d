// `kolvane-cli compile` and `kolvane-cli check` of the full-size project as whole processes,
// each against the floor (bench_compile_floor: pugixml parses the four project files, the
// certificates are read, two files of the bank sizes are written with the program's durability).
//
// The runs are interleaved pairs (compile, floor, check, floor, ...); the figure that counts is
// the median of the per-pair ratios, shown beside the median times of each side. Targets (on
// the elapsed time):
// compile <= 1.5, check <= 1.5. When bench_compile_floor_qt is built beside the floor, compile
// and check are timed against it too (the floor with Qt Core loaded), for reference: it shows how
// much of the ratio is the loading of Qt alone. Two small commands run in every round too, to show how much of
// each command is process start-up: kolvane-cli without a command (loading the program and
// QCoreApplication, then the usage text; exit 2) and `kolvane-cli texts /dev/null` (the same
// plus the built-in text table). The processor time of each process (user and system, which
// leaves out the wait for the disk) is shown the same way, as the steadier view of the work done.
//
// Usage: bench_compile_process [pairs] [--cli PATH] [--floor PATH] [--keep DIR]
//   pairs   rounds to measure (default 31), after one unmeasured round
//   --cli   the kolvane-cli to measure (default: workspace/kolvane-cli of this build tree)
//   --floor the floor program (default: bench_compile_floor beside this program)
//   --keep  make the project in DIR (created, kept afterwards) rather than in a temporary folder
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "project_maker.h"
#include "spawn.h"

using namespace kv::bench;

namespace {

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "bench_compile_process: %s\n", what.c_str());
  std::exit(1);
}

// Runs a measured program and insists on its usual exit status: a failing command would be timed
// on its way out and make a meaningless ratio.
Timed timedOk(const std::vector<std::string>& args, int expected = 0) {
  const Timed t = runTimed(args);
  if (t.status != expected) {
    int status = 0;
    const std::string out = runCaptured(args, &status);
    std::string command;
    for (const std::string& a : args) command += (command.empty() ? "" : " ") + a;
    die(command + " exited with " + std::to_string(t.status) + ":\n" + out);
  }
  return t;
}

struct Series {
  std::vector<double> ms, cpu;
  void add(const Timed& t) { ms.push_back(t.ms), cpu.push_back(t.cpuMs); }
};

void row(const char* what, const Series& a, const Series& b, const char* target) {
  std::printf("%-16s %9.2f ms %7.2f ms %12.2f %8s    %7.2f ms %7.2f ms %8.2f\n", what, median(a.ms), median(b.ms),
              medianRatio(a.ms, b.ms), target, median(a.cpu), median(b.cpu), medianRatio(a.cpu, b.cpu));
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 31;
  std::string cli = selfFolder() + "/../workspace/kolvane-cli", floor = selfFolder() + "/bench_compile_floor", keep;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--cli" || a == "--floor" || a == "--keep") && i + 1 < argc) {
      (a == "--cli" ? cli : a == "--floor" ? floor : keep) = argv[++i];
    } else if (std::atoi(a.c_str()) > 0) {
      pairs = std::atoi(a.c_str());
    } else {
      std::fprintf(stderr, "usage: bench_compile_process [pairs] [--cli PATH] [--floor PATH] [--keep DIR]\n");
      return 2;
    }
  }
  for (const std::string& p : {cli, floor})
    if (::access(p.c_str(), X_OK) != 0) die("cannot run " + p + " (build it, or name it with --cli / --floor)");

  std::unique_ptr<QTemporaryDir> temporary;
  QString dir;
  if (keep.empty()) {
    temporary = std::make_unique<QTemporaryDir>();  // under TMPDIR: keep it on a disk, not tmpfs
    dir = temporary->path();
  } else {
    dir = QDir(QString::fromLocal8Bit(keep.c_str())).absolutePath();
  }
  makeProject(dir);
  const std::string project = dir.toLocal8Bit().toStdString();

  // The unmeasured round: the compile must succeed and gives the bank sizes for the floor.
  int status = 0;
  std::string out = runCaptured({cli, "compile", project}, &status);
  if (status != 0) die("kolvane-cli compile failed on the benchmark project:\n" + out);
  const std::string bank1 = std::to_string(QFileInfo(dir + "/bin/bank1.bin").size());
  const std::string bank2 = std::to_string(QFileInfo(dir + "/bin/bank2.bin").size());
  // A project a user would send: no errors and no warnings (--strict fails on either).
  out = runCaptured({cli, "check", "--strict", project}, &status);
  if (status != 0) die("kolvane-cli check --strict failed on the benchmark project:\n" + out.substr(0, 2000));
  const std::vector<std::string> compileCmd{cli, "compile", project}, checkCmd{cli, "check", project},
      floorCmd{floor, project, bank1, bank2}, floorQtCmd{floor + "_qt", project, bank1, bank2}, bareCmd{cli},
      textsCmd{cli, "texts", "/dev/null"};
  const bool withQtFloor = ::access(floorQtCmd[0].c_str(), X_OK) == 0;
  timedOk(floorCmd);
  if (withQtFloor) timedOk(floorQtCmd);
  timedOk(bareCmd, 2);
  timedOk(textsCmd);

  std::printf("kolvane-cli against the floor, as whole processes: %d interleaved rounds\n", pairs);
  std::printf("project %s: bank1 %s bytes, bank2 %s bytes\n", project.c_str(), bank1.c_str(), bank2.c_str());
  std::fflush(stdout);
  Series compile, floorC, check, floorK, compileQ, floorQC, checkQ, floorQK, bare, texts;
  for (int i = 0; i < pairs; ++i) {
    compile.add(timedOk(compileCmd));
    floorC.add(timedOk(floorCmd));
    check.add(timedOk(checkCmd));
    floorK.add(timedOk(floorCmd));
    if (withQtFloor) {
      compileQ.add(timedOk(compileCmd));
      floorQC.add(timedOk(floorQtCmd));
      checkQ.add(timedOk(checkCmd));
      floorQK.add(timedOk(floorQtCmd));
    }
    bare.add(timedOk(bareCmd, 2));
    texts.add(timedOk(textsCmd));
  }

  std::printf("%-16s %12s %10s %12s %8s    %10s %10s %8s\n", "elapsed:", "kolvane-cli", "floor", "pair ratio", "target",
              "CPU: cli", "floor", "ratio");
  row("compile", compile, floorC, "<= 1.5");
  row("check", check, floorK, "<= 1.5");
  if (withQtFloor) {
    std::printf("for reference, against the floor with Qt Core loaded (%s):\n", floorQtCmd[0].c_str());
    row("compile", compileQ, floorQC, "");
    row("check", checkQ, floorQK, "");
  }
  std::printf(
      "process start-up, for reference (median elapsed, CPU; median share of the same round's compile, "
      "check):\n");
  for (const auto& [name, s] :
       {std::pair{"kolvane-cli without a command", &bare}, {"kolvane-cli texts /dev/null", &texts}})
    std::printf("  %-30s %6.2f ms %6.2f ms  elapsed %3.0f %% %3.0f %%, CPU %3.0f %% %3.0f %%\n", name, median(s->ms),
                median(s->cpu), 100 * medianRatio(s->ms, compile.ms), 100 * medianRatio(s->ms, check.ms),
                100 * medianRatio(s->cpu, compile.cpu), 100 * medianRatio(s->cpu, check.cpu));
  return 0;
}
