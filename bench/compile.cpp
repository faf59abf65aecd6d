// Compiling the full-size project (project_maker.h) inside one process, against a baseline in
// the same run that parses the same files with pugixml, reads the certificates and writes two
// files of the bank files' sizes with the program's atomic write. The whole-process figures
// that the targets are about come from bench_compile_process; this program shows where the time
// goes inside the process.
//
// First the microbenchmarks (Google Benchmark, mean time per iteration of each on its own):
// the compile with and without writing the files, and the baseline with and without writing.
// Then interleaved pairs (compile, baseline, compile, ...) after one unmeasured pair, reported
// as the median of the per-pair ratios: the whole compile against the baseline, and the
// compile in memory against the parse alone.
//
// Usage: bench_compile [--pairs N] [benchmark options]   (default 31 pairs; 0 skips them)
//        bench_compile --make-project DIR   writes the project (e.g. to measure the peak memory
//                                           of `kolvane-cli compile DIR`) and exits
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/atomicfile.h"
#include "common/xml.h"
#include "compiler/compile_driver.h"
#include "compiler/compiler.h"
#include "project_maker.h"
#include "spawn.h"

namespace {

using kv::bench::makeProject;

struct Project {
  QTemporaryDir dir;
  int bank1Size = 0, bank2Size = 0;
  Project() {
    makeProject(dir.path());
    QString error;
    if (!kv::compileAndWriteBankFiles(dir.path(), kv::textTable(), &error)) {
      std::fprintf(stderr, "compile failed: %s\n", qPrintable(error));
      std::exit(1);
    }
    bank1Size = int(QFileInfo(dir.filePath("bin/bank1.bin")).size());
    bank2Size = int(QFileInfo(dir.filePath("bin/bank2.bin")).size());
  }
};

Project& project() {
  static Project p;
  return p;
}

void BM_Compile(benchmark::State& state) {
  const QString path = project().dir.path();
  for (auto _ : state) {
    QString error;
    if (!kv::compileAndWriteBankFiles(path, kv::textTable(), &error)) state.SkipWithError("compile failed");
  }
}

// The compilation in memory alone, without writing the files.
void BM_Compile_InMemory(benchmark::State& state) {
  kv::ConfigurationCompiler compiler(kv::ProjectFiles::inFolder(project().dir.path()), kv::textTable());
  for (auto _ : state) {
    QString error;
    if (!compiler.Compile_Project(&error)) state.SkipWithError("compile failed");
  }
}

// The baseline's two steps: parse the four files and read the certificates; write the files.
bool baselineParse(const QString& path) {
  for (const char* f : {"ParGen.xml", "MQTT_Set_Topic.xml", "J1939_Rec_Frames.xml", "J1939_Send_Frames.xml"}) {
    pugi::xml_document doc;
    QString error;
    if (!kv::xml::load(doc, path + "/" + f, &error)) return false;
    benchmark::DoNotOptimize(doc.document_element());
  }
  for (const char* f : {"server.pem", "ca.pem", "client.pem", "client.key"}) {
    QFile c(path + "/Certificates/" + f);
    if (!c.open(QIODevice::ReadOnly)) return false;
    benchmark::DoNotOptimize(c.readAll());
  }
  return true;
}

bool baselineWrite(const QString& path, const QByteArray& bank1, const QByteArray& bank2) {
  QDir().mkpath(path + "/baseline");
  return kv::writeFileAtomic(path + "/baseline/bank1.bin", bank1) &&
         kv::writeFileAtomic(path + "/baseline/bank2.bin", bank2);
}

void BM_Baseline_ParseAndWrite(benchmark::State& state) {
  Project& p = project();
  const QString path = p.dir.path();
  const QByteArray bank1(p.bank1Size, '\x5A'), bank2(p.bank2Size, '\x5A');
  for (auto _ : state)
    if (!baselineParse(path) || !baselineWrite(path, bank1, bank2)) state.SkipWithError("baseline failed");
}

// Parsing alone, for the share of the baseline that is not writing.
void BM_Baseline_ParseOnly(benchmark::State& state) {
  const QString path = project().dir.path();
  for (auto _ : state)
    if (!baselineParse(path)) state.SkipWithError("parse failed");
}

BENCHMARK(BM_Baseline_ParseAndWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Compile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Compile_InMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Baseline_ParseOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

double timedMs(const std::function<bool()>& f) {
  const double t0 = kv::bench::nowMs();
  if (!f()) {
    std::fprintf(stderr, "a benchmark step failed\n");
    std::exit(1);
  }
  return kv::bench::nowMs() - t0;
}

void runPairs(int pairs) {
  Project& p = project();
  const QString path = p.dir.path();
  const QByteArray bank1(p.bank1Size, '\x5A'), bank2(p.bank2Size, '\x5A');
  kv::ConfigurationCompiler compiler(kv::ProjectFiles::inFolder(path), kv::textTable());
  std::vector<double> compile, base, inMemory, parse;
  for (int i = 0; i <= pairs; ++i) {
    const double c = timedMs([&] { return kv::compileAndWriteBankFiles(path, kv::textTable(), nullptr); });
    const double b = timedMs([&] { return baselineParse(path) && baselineWrite(path, bank1, bank2); });
    const double m = timedMs([&] { return compiler.Compile_Project(nullptr); });
    const double q = timedMs([&] { return baselineParse(path); });
    if (i == 0) continue;  // warms the caches
    compile.push_back(c), base.push_back(b), inMemory.push_back(m), parse.push_back(q);
  }
  using kv::bench::median, kv::bench::medianRatio;
  std::printf("\nin one process, %d interleaved pairs:\n", pairs);
  std::printf("  compile and write   %8.2f ms  baseline parse and write %8.2f ms  median pair ratio %5.2f\n",
              median(compile), median(base), medianRatio(compile, base));
  std::printf("  compile in memory   %8.2f ms  baseline parse alone     %8.2f ms  median pair ratio %5.2f\n",
              median(inMemory), median(parse), medianRatio(inMemory, parse));
  std::printf("  (the targets are about whole processes: see bench_compile_process)\n");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--make-project") == 0) {
    makeProject(QString::fromLocal8Bit(argv[2]));
    return 0;
  }
  int pairs = 31;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc) pairs = std::max(0, std::atoi(argv[++i]));
    else rest.push_back(argv[i]);
  }
  int restCount = int(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  std::printf("project: %d-byte bank1, %d-byte bank2\n", project().bank1Size, project().bank2Size);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (pairs > 0) runPairs(pairs);
  return 0;
}
