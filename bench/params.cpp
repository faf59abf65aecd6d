// Cost of the parameter file and the "Set Communication" window, against a baseline in the same
// run: reading the bytes of the same ParGen.xml (BM_BaselineReadBytes).
//
//   BM_ReadParGen     read and convert the 115 values
//   BM_WriteParGen    serialise them (no disk)
//   BM_CheckParams    every check, with the Wi-Fi access-point DHCP range switched on
//   BM_FormShow       an opening of the window: read the file, fill the controls, lay out
//   BM_CreateWindow   building the window with its controls (once per program run)
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "params/param_checks.h"
#include "params/param_set.h"
#include "params/ui/pargen_window.h"
#include "common/messages.h"
#include "text/texts.h"
#include "project/workspace.h"

namespace {

QString g_file;
kv::Workspace g_ws;  // the workspace of the window under measure

kv::ParamSet sample() {
  kv::ParamSet p;
  p.setText(kv::pk::NTP_Poll_Time, QStringLiteral("3600"));
  p.setIndex(kv::pk::Select_Device, 1);
  p.setFlag(kv::pk::WiFi_EN_DHCP, true);
  p.setFlag(kv::pk::MQTT_WillFlag, true);
  p.setFlag(kv::pk::TLS_Enable, true);
  p.setText(kv::pk::TLS_Client_Auth_Certificate, QString(1500, u'A'));
  return p;
}

void BM_BaselineReadBytes(benchmark::State& s) {
  for (auto _ : s) {
    QFile f(g_file);
    f.open(QIODevice::ReadOnly);
    benchmark::DoNotOptimize(f.readAll());
  }
}
BENCHMARK(BM_BaselineReadBytes);

void BM_ReadParGen(benchmark::State& s) {
  kv::ParamSet p;
  QString error;
  for (auto _ : s) benchmark::DoNotOptimize(kv::readParGen(g_file, p, &error));
}
BENCHMARK(BM_ReadParGen);

void BM_WriteParGen(benchmark::State& s) {
  const kv::ParamSet p = sample();
  for (auto _ : s) benchmark::DoNotOptimize(kv::serializeParGen(p));
}
BENCHMARK(BM_WriteParGen);

void BM_CheckParams(benchmark::State& s) {
  const kv::ParamSet p = sample();
  for (auto _ : s) benchmark::DoNotOptimize(kv::allParameterFailures(p));
}
BENCHMARK(BM_CheckParams);

void BM_FormShow(benchmark::State& s) {
  kv::TFParGen w(g_ws, kv::textTable(), kv::messages());
  for (auto _ : s) w.FormShow();
}
BENCHMARK(BM_FormShow)->Unit(benchmark::kMicrosecond);

void BM_CreateWindow(benchmark::State& s) {
  for (auto _ : s) {
    kv::TFParGen w(g_ws, kv::textTable(), kv::messages());
    benchmark::DoNotOptimize(&w);
  }
}
BENCHMARK(BM_CreateWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  kv::Build_Text_Table();
  QTemporaryDir dir;
  g_file = dir.filePath(QStringLiteral("ParGen.xml"));
  g_ws.Project_Path = dir.path();
  g_ws.ParGen_File = g_file;
  QString error;
  if (!kv::writeParGen(g_file, sample(), &error)) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
