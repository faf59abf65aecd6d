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

// Set only from the signal handler and read by the 50 ms timer in serve; the handler does nothing
// else, and the quit itself happens inside the event loop.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

// Prints the message on stderr after the program's name and returns 2, the exit status for both a
// bad command line and a simulator that fails to start or to write its dumps.
int fail(const QString& text) {
  std::fprintf(stderr, "converter-sim: %s\n", qPrintable(text));
  return 2;
}

// Reads a whole number from trimmed text and accepts it only inside low to high, both ends
// included; the bounds are qint64, so limits such as 0x7FFFFFFF or kMemorySize fit.
std::optional<quint32> number(const QString& text, qint64 low, qint64 high) {
  const auto v = kv::readInt(text.trimmed());
  if (!v || *v < low || *v > high) return std::nullopt;
  return quint32(*v);
}

// Accepts a decimal share from 0 to 1, both ends included: "0.25" passes, "1.5" or "abc" give
// nullopt.
std::optional<double> share(const QString& text) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || v < 0 || v > 1) return std::nullopt;
  return v;
}

// The command line's options, with their help texts and defaults.
struct Flags {
  // Each option is built in the constructor; one left out of all() is never registered with the
  // parser.
  QCommandLineOption address, appPort, bootPort, readPort, protections, drop, delayShare, delayMs, seed, bootDelay,
      inBoot, stopAfter, corrupt, dump, verbose, executeRepeats, ignoreWrite, replayErase, hello;
  Flags();
  QList<QCommandLineOption> all() const {
    return {address, appPort,        bootPort,    readPort,    protections, drop,    delayShare,
            delayMs, seed,           bootDelay,   inBoot,      stopAfter,   corrupt, dump,
            verbose, executeRepeats, ignoreWrite, replayErase, hello};
  }
};

// Options with a value name take a value, and those with only a description are switches;
// stop-after, dump, ignore-write and replay-erase-after have no default, so the readers test them
// with isSet before reading them.
Flags::Flags()
    : address({"a", "address"}, "Loopback address to listen on (127.0.0.0/8 or ::1).", "ip", "127.0.0.1"),
      appPort("app-port", "Application port.", "port", "10000"),
      bootPort("boot-port", "Boot loader port.", "port", "2008"),
      readPort("read-port", "Boot loader read port.", "port", "2007"),
      protections("protections", "The three protection values, separated by commas.", "a,b,c", "0x5A3,0x1C7,0xE69"),
      drop("drop", "Share of datagrams lost, each way (0 to 1).", "share", "0"),
      delayShare("delay-share", "Share of replies sent late (0 to 1).", "share", "0"),
      delayMs("delay-ms", "How late a late reply is.", "ms", "0"),
      seed("seed", "Seed of the random losses and delays.", "n", "1"),
      bootDelay("boot-delay", "Time the restart into the boot loader takes.", "ms", "300"),
      inBoot("start-in-boot-loader", "Start in the boot loader rather than the application."),
      stopAfter("stop-after", "Answer no more after this many requests.", "n"),
      corrupt("corrupt-reads", "Return wrong data to every read."),
      dump("dump", "Write a memory range to a file: start:length:file (repeatable).", "start:length:file"),
      verbose("verbose", "Print every request."),
      executeRepeats("execute-repeats", "Fault: keep no reply cache and execute a repeated request again."),
      ignoreWrite("ignore-write", "Fault: acknowledge the WRITE at this address without storing it.", "address"),
      replayErase("replay-erase-after", "Fault: the last ERASE arrives once more after this many WRITEs.", "n"),
      hello("hello", "The boot loader's identification text.", "text", "GW52807 BOOT 1.0") {}

// Each reader below fills its part of the options and returns what is wrong with the command line, if anything.
using Problem = std::optional<QString>;

// The address must both parse and be loopback; the table then lets one loop check all three ports
// against the same range and name the failing one in the message.
Problem readAddressAndPorts(const QCommandLineParser& cli, const Flags& f, kv::sim::Options& o) {
  if (!o.address.setAddress(cli.value(f.address)) || !o.address.isLoopback())
    return QStringLiteral("--address must be a loopback address (127.0.0.0/8 or ::1), not %1")
        .arg(cli.value(f.address));
  const struct {
    const QCommandLineOption& option;
    quint16* port;
  } ports[] = {{f.appPort, &o.appPort}, {f.bootPort, &o.bootPort}, {f.readPort, &o.readPort}};
  for (const auto& p : ports) {
    const auto v = number(cli.value(p.option), 1, 65535);
    if (!v) return QStringLiteral("--%1 must be a port from 1 to 65535").arg(p.option.names().first());
    *p.port = quint16(*v);
  }
  // Exactly three comma-separated values, each from 0 to 0xFFF: "1,2" or "1,2,3,4" is refused, as
  // is 0x1000.
  const QStringList values = cli.value(f.protections).split(QLatin1Char(','));
  if (values.size() != 3) return QStringLiteral("--protections takes three values");
  for (int i = 0; i < 3; ++i) {
    const auto v = number(values[i], 0, 0xFFF);
    if (!v) return QStringLiteral("--protections: %1 is not a value from 0x000 to 0xFFF").arg(values[i]);
    o.protections[size_t(i)] = quint16(*v);
  }
  return std::nullopt;
}

// Every value is parsed before any is checked, and the options are written only once all pass.
Problem readLossesAndDelays(const QCommandLineParser& cli, const Flags& f, kv::sim::Options& o) {
  const auto d = share(cli.value(f.drop)), ds = share(cli.value(f.delayShare));
  const auto dm = number(cli.value(f.delayMs), 0, 60000), sd = number(cli.value(f.seed), 0, 0x7FFFFFFF),
             bd = number(cli.value(f.bootDelay), 0, 60000);
  if (!d || !ds) return QStringLiteral("--drop and --delay-share take a share from 0 to 1");
  if (!dm || !sd || !bd) return QStringLiteral("--delay-ms, --seed and --boot-delay take whole numbers");
  o.drop = *d;
  o.delayShare = *ds;
  o.delayMs = int(*dm);
  o.seed = *sd;
  o.bootDelayMs = int(*bd);
  return std::nullopt;
}

// Switches are copied as they stand; the valued options are read only when given, so otherwise
// their values in o are left unchanged.
Problem readBehaviourAndFaults(const QCommandLineParser& cli, const Flags& f, kv::sim::Options& o) {
  o.startInBootLoader = cli.isSet(f.inBoot);
  if (cli.isSet(f.stopAfter)) {
    const auto v = number(cli.value(f.stopAfter), 0, 0x7FFFFFFF);
    if (!v) return QStringLiteral("--stop-after takes a whole number");
    o.stopAfter = int(*v);
  }
  o.corruptReads = cli.isSet(f.corrupt);
  o.verbose = cli.isSet(f.verbose);
  o.executeRepeats = cli.isSet(f.executeRepeats);
  if (cli.isSet(f.ignoreWrite)) {
    // The address must lie inside the memory, 0 to kMemorySize - 1.
    const auto v = number(cli.value(f.ignoreWrite), 0, kv::proto::kMemorySize - 1);
    if (!v) return QStringLiteral("--ignore-write takes an address inside the 1 MiB memory");
    o.ignoreWriteAt = *v;
  }
  if (cli.isSet(f.replayErase)) {
    const auto v = number(cli.value(f.replayErase), 1, 0x7FFFFFFF);
    if (!v) return QStringLiteral("--replay-erase-after takes a whole number from 1");
    o.replayEraseAfter = int(*v);
  }
  // The text is cut to kMaxPayload bytes after encoding to UTF-8, not to that many characters.
  o.hello = cli.value(f.hello).toUtf8().left(kv::proto::kMaxPayload);
  return std::nullopt;
}

// Each --dump is start:length:file, the range inside the memory.
Problem readDumps(const QCommandLineParser& cli, const Flags& f, kv::sim::Options& o) {
  // The file is everything after the second colon, so it may itself contain colons:
  // "0x07000:2048:bank1.out" has colons at 7 and 12 and gives the file "bank1.out". A missing
  // colon makes first or second negative, which the check below refuses; start and length are each
  // at most kMemorySize, so their sum cannot overflow.
  for (const QString& dumpArg : cli.values(f.dump)) {
    const int first = int(dumpArg.indexOf(QLatin1Char(':'))),
              second = int(dumpArg.indexOf(QLatin1Char(':'), first + 1));
    const auto start = number(dumpArg.left(first), 0, kv::proto::kMemorySize - 1);
    const auto length = number(dumpArg.mid(first + 1, second - first - 1), 1, kv::proto::kMemorySize);
    if (first < 0 || second < 0 || !start || !length || *start + *length > kv::proto::kMemorySize ||
        dumpArg.mid(second + 1).isEmpty())
      return QStringLiteral("--dump %1: expected start:length:file inside the 1 MiB memory").arg(dumpArg);
    o.dumps.push_back({*start, *length, dumpArg.mid(second + 1)});
  }
  return std::nullopt;
}

// Listens until SIGINT or SIGTERM, then writes the dump files.
int serve(QCoreApplication& app, const kv::sim::Options& o) {
  // The simulator must start before the handlers are installed; if it does not, fail returns 2
  // with its error.
  kv::sim::Simulator sim(o);
  QString error;
  if (!sim.start(&error)) return fail(error);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  // The handler cannot call quit itself, so this timer looks at the flag every 50 ms and ends the
  // event loop once it is set.
  QTimer stopCheck;
  QObject::connect(&stopCheck, &QTimer::timeout, &app, [] {
    if (g_stop) QCoreApplication::quit();
  });
  stopCheck.start(50);
  // The line is printed only after start succeeded, and stdout is flushed so a reader on a pipe
  // sees it at once.
  std::printf("converter-sim listening on %s: application port %u, boot port %u, read port %u\n",
              qPrintable(o.address.toString()), o.appPort, o.bootPort, o.readPort);
  std::fflush(stdout);
  app.exec();
  // After the event loop ends the dump files are written once more; a failure there turns the exit
  // status into 2.
  if (!sim.writeDumps(&error)) return fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser cli;
  cli.setApplicationDescription(QStringLiteral("A simulated J1939 / MQTT converter for the device updater."));
  cli.addHelpOption();
  const Flags flags;
  cli.addOptions(flags.all());
  // process handles --help and stops the program on an unknown option or a missing value.
  cli.process(app);

  kv::sim::Options o;
  // The readers run in this order, each filling its own part of o; the first problem found ends
  // the program.
  for (const auto read : {readAddressAndPorts, readLossesAndDelays, readBehaviourAndFaults, readDumps})
    if (const Problem problem = read(cli, flags, o)) return fail(*problem);
  return serve(app, o);
}
