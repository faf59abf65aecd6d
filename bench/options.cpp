// The language switch and the Options window, against building the English table in the same
// run (the least any switch does).
//
//   BM_BuildEnglishTable   baseline: the 5300 built-in texts
//   BM_LoadLanguage        the table for Italiano: built, the shipped file read and applied
//   BM_SwitchEveryWindow   a pick in the Options window: the table for the other language and
//                          Set_Lang of every window of the program
//   BM_OptionsFormShow     showing the Options window with 13 languages and their flags
//
// Usage: bench_options [benchmark options]   (run from the build folder it was built in)
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "common/messages.h"
#include "text/language.h"
#include "text/texts.h"
#include "app/configurator_windows.h"
#include "app/main_window.h"
#include "shell/ui/options_window.h"
#include "project/workspace.h"

namespace {

// The shipped languages as the build installs them: <build>/workspace/LANGUAGE.
QString kShipped;

void copyShipped(const QString& to) {
  QDir().mkpath(to);
  const QDir from(kShipped);
  for (const QString& f : from.entryList({"*.lng", "*.bmp"}, QDir::Files)) QFile::copy(from.filePath(f), to + u'/' + f);
}

void BM_BuildEnglishTable(benchmark::State& state) {
  kv::TextTable t;
  for (auto _ : state) {
    t.build();
    benchmark::DoNotOptimize(t.at(0));
  }
}
BENCHMARK(BM_BuildEnglishTable)->Unit(benchmark::kMicrosecond);

void BM_LoadLanguage(benchmark::State& state) {
  kv::Workspace ws;
  ws.Language_Path = kShipped;
  kv::TextTable t;
  for (auto _ : state) {
    ws.Language_Name = QStringLiteral("Italiano");
    kv::Load_Language(ws, t, nullptr);
    benchmark::DoNotOptimize(t.at(0));
  }
}
BENCHMARK(BM_LoadLanguage)->Unit(benchmark::kMicrosecond);

void BM_SwitchEveryWindow(benchmark::State& state) {
  QTemporaryDir dir;
  copyShipped(dir.filePath(QStringLiteral("LANGUAGE")));
  kv::ScriptedMessages yes;
  kv::setMessageService(&yes);
  kv::Workspace ws;
  kv::ConfiguratorWindows app(ws, kv::textTable(), yes, dir.path());
  app.createOtherWindows();
  kv::TFSoftOptions& options = *app.mainWindow().windows().options;
  options.FormShow();
  int slotA = -1, slotB = -1;
  for (int k = 0; k < 6; ++k) {
    if (options.L_L[k]->text() == QLatin1String("Italiano")) slotA = k + 1;
    if (options.L_L[k]->text() == QLatin1String("Deutsch")) slotB = k + 1;
  }
  bool a = true;
  for (auto _ : state) {
    options.LangClick(a ? slotA : slotB);
    a = !a;
    yes.shown.clear();
  }
  kv::setMessageService(nullptr);
  kv::textTable().build();
}
BENCHMARK(BM_SwitchEveryWindow)->Unit(benchmark::kMicrosecond);

void BM_OptionsFormShow(benchmark::State& state) {
  QTemporaryDir dir;
  kv::Workspace ws;
  ws.Language_Path = dir.path();
  for (int i = 0; i < 13; ++i) {
    QFile::copy(kShipped + QStringLiteral("/Italiano.lng"), dir.filePath(QStringLiteral("Lang%1.lng").arg(i)));
    QFile::copy(kShipped + QStringLiteral("/Italiano.bmp"), dir.filePath(QStringLiteral("Lang%1.bmp").arg(i)));
  }
  kv::TFSoftOptions options(ws, kv::textTable(), kv::messages());
  for (auto _ : state) options.FormShow();
}
BENCHMARK(BM_OptionsFormShow)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kv::textTable().build();
  kShipped = QCoreApplication::applicationDirPath() + QStringLiteral("/../workspace/LANGUAGE");
  if (!QFile::exists(kShipped + QStringLiteral("/Italiano.lng"))) {
    std::fprintf(stderr, "no shipped languages in %s\n", qPrintable(kShipped));
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
