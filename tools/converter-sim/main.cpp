// converter-sim: a simulated converter for the device updater, on a loopback address.
//   converter-sim [--address 127.0.0.1] [--drop 0.1] [--dump 0x07000:2048:bank1.out] ...
// It prints one line once it listens, writes its dump files whenever the converter's application
// starts and when it is stopped (SIGINT, SIGTERM).
#include <csignal>
#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include "common/intreader.h"
#include "simulator.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

int fail(const QString& text) {
  std::fprintf(stderr, "converter-sim: %s\n", qPrintable(text));
  return 2;
}

std::optional<quint32> number(const QString& text, qint64 low, qint64 high) {
  const auto v = kv::readInt(text.trimmed());
  if (!v || *v < low || *v > high) return std::nullopt;
  return quint32(*v);
}

std::optional<double> share(const QString& text) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || v < 0 || v > 1) return std::nullopt;
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser cli;
  cli.setApplicationDescription(QStringLiteral("A simulated J1939 / MQTT converter for the device updater."));
  cli.addHelpOption();
  const QCommandLineOption address({"a", "address"}, "Loopback address to listen on (127.0.0.0/8 or ::1).", "ip",
                                   "127.0.0.1");
  const QCommandLineOption appPort("app-port", "Application port.", "port", "10000");
  const QCommandLineOption bootPort("boot-port", "Boot loader port.", "port", "2008");
  const QCommandLineOption readPort("read-port", "Boot loader read port.", "port", "2007");
  const QCommandLineOption protections("protections", "The three protection values, separated by commas.", "a,b,c",
                                       "0x5A3,0x1C7,0xE69");
  const QCommandLineOption drop("drop", "Share of datagrams lost, each way (0 to 1).", "share", "0");
  const QCommandLineOption delayShare("delay-share", "Share of replies sent late (0 to 1).", "share", "0");
  const QCommandLineOption delayMs("delay-ms", "How late a late reply is.", "ms", "0");
  const QCommandLineOption seed("seed", "Seed of the random losses and delays.", "n", "1");
  const QCommandLineOption bootDelay("boot-delay", "Time the restart into the boot loader takes.", "ms", "300");
  const QCommandLineOption inBoot("start-in-boot-loader", "Start in the boot loader rather than the application.");
  const QCommandLineOption stopAfter("stop-after", "Answer no more after this many requests.", "n");
  const QCommandLineOption corrupt("corrupt-reads", "Return wrong data to every read.");
  const QCommandLineOption dump("dump", "Write a memory range to a file: start:length:file (repeatable).",
                                "start:length:file");
  const QCommandLineOption verbose("verbose", "Print every request.");
  const QCommandLineOption executeRepeats("execute-repeats",
                                          "Fault: keep no reply cache and execute a repeated request again.");
  const QCommandLineOption ignoreWrite("ignore-write",
                                       "Fault: acknowledge the WRITE at this address without storing it.", "address");
  const QCommandLineOption replayErase("replay-erase-after",
                                       "Fault: the last ERASE arrives once more after this many WRITEs.", "n");
  const QCommandLineOption hello("hello", "The boot loader's identification text.", "text", "GW52807 BOOT 1.0");
  cli.addOptions({address, appPort, bootPort, readPort, protections, drop, delayShare, delayMs, seed, bootDelay, inBoot,
                  stopAfter, corrupt, dump, verbose, executeRepeats, ignoreWrite, replayErase, hello});
  cli.process(app);

  kv::sim::Options o;
  if (!o.address.setAddress(cli.value(address)) || !o.address.isLoopback())
    return fail(
        QStringLiteral("--address must be a loopback address (127.0.0.0/8 or ::1), not %1").arg(cli.value(address)));
  const struct {
    const QCommandLineOption& option;
    quint16* port;
  } ports[] = {{appPort, &o.appPort}, {bootPort, &o.bootPort}, {readPort, &o.readPort}};
  for (const auto& p : ports) {
    const auto v = number(cli.value(p.option), 1, 65535);
    if (!v) return fail(QStringLiteral("--%1 must be a port from 1 to 65535").arg(p.option.names().first()));
    *p.port = quint16(*v);
  }
  const QStringList values = cli.value(protections).split(QLatin1Char(','));
  if (values.size() != 3) return fail(QStringLiteral("--protections takes three values"));
  for (int i = 0; i < 3; ++i) {
    const auto v = number(values[i], 0, 0xFFF);
    if (!v) return fail(QStringLiteral("--protections: %1 is not a value from 0x000 to 0xFFF").arg(values[i]));
    o.protections[size_t(i)] = quint16(*v);
  }
  const auto d = share(cli.value(drop)), ds = share(cli.value(delayShare));
  const auto dm = number(cli.value(delayMs), 0, 60000), sd = number(cli.value(seed), 0, 0x7FFFFFFF),
             bd = number(cli.value(bootDelay), 0, 60000);
  if (!d || !ds) return fail(QStringLiteral("--drop and --delay-share take a share from 0 to 1"));
  if (!dm || !sd || !bd) return fail(QStringLiteral("--delay-ms, --seed and --boot-delay take whole numbers"));
  o.drop = *d;
  o.delayShare = *ds;
  o.delayMs = int(*dm);
  o.seed = *sd;
  o.bootDelayMs = int(*bd);
  o.startInBootLoader = cli.isSet(inBoot);
  if (cli.isSet(stopAfter)) {
    const auto v = number(cli.value(stopAfter), 0, 0x7FFFFFFF);
    if (!v) return fail(QStringLiteral("--stop-after takes a whole number"));
    o.stopAfter = int(*v);
  }
  o.corruptReads = cli.isSet(corrupt);
  o.verbose = cli.isSet(verbose);
  o.executeRepeats = cli.isSet(executeRepeats);
  if (cli.isSet(ignoreWrite)) {
    const auto v = number(cli.value(ignoreWrite), 0, kv::proto::kMemorySize - 1);
    if (!v) return fail(QStringLiteral("--ignore-write takes an address inside the 1 MiB memory"));
    o.ignoreWriteAt = *v;
  }
  if (cli.isSet(replayErase)) {
    const auto v = number(cli.value(replayErase), 1, 0x7FFFFFFF);
    if (!v) return fail(QStringLiteral("--replay-erase-after takes a whole number from 1"));
    o.replayEraseAfter = int(*v);
  }
  o.hello = cli.value(hello).toUtf8().left(kv::proto::kMaxPayload);
  for (const QString& dumpArg : cli.values(dump)) {
    const int first = int(dumpArg.indexOf(QLatin1Char(':'))),
              second = int(dumpArg.indexOf(QLatin1Char(':'), first + 1));
    const auto start = number(dumpArg.left(first), 0, kv::proto::kMemorySize - 1);
    const auto length = number(dumpArg.mid(first + 1, second - first - 1), 1, kv::proto::kMemorySize);
    if (first < 0 || second < 0 || !start || !length || *start + *length > kv::proto::kMemorySize ||
        dumpArg.mid(second + 1).isEmpty())
      return fail(QStringLiteral("--dump %1: expected start:length:file inside the 1 MiB memory").arg(dumpArg));
    o.dumps.push_back({*start, *length, dumpArg.mid(second + 1)});
  }

  kv::sim::Simulator sim(o);
  QString error;
  if (!sim.start(&error)) return fail(error);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  QTimer stopCheck;
  QObject::connect(&stopCheck, &QTimer::timeout, &app, [] {
    if (g_stop) QCoreApplication::quit();
  });
  stopCheck.start(50);
  std::printf("converter-sim listening on %s: application port %u, boot port %u, read port %u\n",
              qPrintable(o.address.toString()), o.appPort, o.bootPort, o.readPort);
  std::fflush(stdout);
  app.exec();
  if (!sim.writeDumps(&error)) return fail(error);
  return 0;
}
