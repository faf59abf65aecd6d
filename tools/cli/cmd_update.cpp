// kolvane-cli update: the update window's work from the command line, for one converter or for a
// list of them in parallel.
//   update PROJECT --address A.B.C.D [--firmware | --configuration | --all] [--read-back]
//          [--dry-run] [--no-compile]
//   update --batch FILE [--jobs N] [--read-back] [--dry-run]
// Exit codes: 0 done and verified (or the dry run found everything ready), 1 the update failed,
// 2 wrong arguments or a project that cannot be sent, 3 the converter is not reachable (or this
// computer permits no echo request to check it), 130 stopped with Ctrl-C.
// Ctrl-C asks every running updater to stop after the command in progress (the line ABORT on its
// input) and waits for how it left the converter; a second Ctrl-C ends the updaters at once, a
// third ends this program.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#ifndef _WIN32
#include <unistd.h>
#else
#include <io.h>
#endif

#include "cli_commands.h"
#include "common/whole_file.h"
#include "compiler/bank_diff.h"
#include "compiler/compile_driver.h"
#include "text/text_ids.h"
#include "text/texts.h"
#include "update/echo_client.h"
#include "update/ip_address.h"
#include "update/program_run.h"
#include "update/reachability.h"
#include "update/update_job.h"
#include "update/update_record.h"

namespace kv::cli {

namespace {

constexpr int kExitDone = 0, kExitFailed = 1, kExitUsage = 2, kExitUnreachable = 3, kExitInterrupted = 130;

void out(const QString& line) {
  const QByteArray b = (line + u'\n').toUtf8();
  std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
  std::fflush(stdout);
}
void err(const QString& line) {
  const QByteArray b = (line + u'\n').toUtf8();
  std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
  std::fflush(stderr);
}

// --- Ctrl-C ---------------------------------------------------------------------------------

std::atomic<int> interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free);

void writeFromHandler(const char* text, size_t size) {
#ifdef _WIN32
  (void)_write(2, text, unsigned(size));
#else
  (void)!::write(2, text, size);
#endif
}

extern "C" void onInterrupt(int) {
#ifdef _WIN32
  std::signal(SIGINT, onInterrupt);  // the Windows run time resets the handler before each call
#endif
  const int n = interrupts.fetch_add(1) + 1;
  if (n == 1) {
    static const char text[] =
        "\nCtrl-C: every update stops after the command in progress; Ctrl-C again stops at once\n";
    writeFromHandler(text, sizeof text - 1);
  } else if (n == 2) {
    static const char text[] = "\nCtrl-C again: the device updaters are ended at once\n";
    writeFromHandler(text, sizeof text - 1);
  } else {
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
  }
}

// Takes Ctrl-C for the life of an update command.
class InterruptGuard {
 public:
  InterruptGuard() {
    interrupts = 0;
    previous_ = std::signal(SIGINT, onInterrupt);
#ifndef _WIN32
    // Whoever reads our lines may go away (a closed terminal, "| head"): the update still ends
    // properly, with its log line and its kept images.
    std::signal(SIGPIPE, SIG_IGN);
#endif
  }
  ~InterruptGuard() { std::signal(SIGINT, previous_ == SIG_ERR ? SIG_DFL : previous_); }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  void (*previous_)(int) = SIG_DFL;
};

bool stopAsked() { return interrupts.load() >= 1; }
bool endAsked() { return interrupts.load() >= 2; }

// How an update stopped with Ctrl-C left the converter, in the words of the update window.
QString stoppedResult(const QString& left) {
  const int text = left == QLatin1String("unchanged") ? 5031 : left == QLatin1String("in-boot-loader") ? 5032 : 5033;
  return QStringLiteral("stopped (Ctrl-C), the converter is %1: %2").arg(left, T(text));
}

// Where the lines of one update go: standard error, with the address in front in a batch.
struct Voice {
  QString prefix;
  bool terminal = false;
  void say(const QString& line) const { err(prefix + line); }
};

bool stderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr));
#else
  return isatty(fileno(stderr));
#endif
}

const char* optionName(int option) {
  return option == FirmwareOnly ? "--firmware" : option == ConfigurationOnly ? "--configuration" : "--all";
}

// The updater's "@PROGRESS op ops phase percent file" lines as lines on standard error: one per
// phase, and the percentage of a long phase in steps of 10 (on a terminal, one line rewritten).
class ProgressPrinter {
 public:
  explicit ProgressPrinter(const Voice& voice) : voice_(voice), terminal_(voice.terminal) {}
  ~ProgressPrinter() { finish(); }
  void take(const QStringList& lines) {
    for (const QString& line : lines) {
      if (!line.startsWith(QLatin1String("@PROGRESS "))) continue;
      const QStringList f = line.split(u' ');
      if (f.size() < 5) continue;
      const QString op = f[1], ops = f[2], phase = f[3], file = f.mid(5).join(u' ');
      const int percent = f[4].toInt();
      const QString key = op + u'/' + phase;
      const QString text =
          QStringLiteral("operation %1/%2 %3: %4").arg(op, ops, file.isEmpty() ? QStringLiteral("-") : file, phase);
      if (terminal_) {
        if (key != key_) finish();
        key_ = key;
        const QByteArray b = (u'\r' + text + (percent >= 0 ? QStringLiteral(" %1%").arg(percent) : QString())).toUtf8();
        std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
        std::fflush(stderr);
        open_ = true;
        continue;
      }
      if (key != key_) {
        key_ = key;
        step_ = -1;
        if (percent < 0) voice_.say(text);
      }
      if (percent >= 0 && percent / 10 > step_) {
        step_ = percent / 10;
        voice_.say(text + QStringLiteral(" %1%").arg(step_ * 10));
      }
    }
  }
  void finish() {
    if (open_) std::fputc('\n', stderr);
    open_ = false;
  }

 private:
  const Voice& voice_;
  bool terminal_;
  bool open_ = false;
  QString key_;
  int step_ = -1;
};

// A file of this run's own folder (the images and the job the updater reads): written whole and
// checked, without the disk synchronisation a kept file gets; the folder goes with the run.
bool writeRunFile(const QString& path, const QByteArray& data, QString* error) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly) && f.write(data) == data.size() && f.flush()) {
    f.close();
    if (f.error() == QFileDevice::NoError) return true;
  }
  *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
  return false;
}

struct Request {
  QString project;
  QString address;  // as given
  int option = FirmwareAndConfiguration;
  bool readBack = false;
  bool dryRun = false;
  bool compile = true;
};

struct Outcome {
  int exitCode = kExitDone;
  QString result;  // the result line after "<address>: "
};

// The update log is shared by the runs of one project; one run of this program writes it in turns.
std::mutex logMutex;

// One update as its steps go: what each step hands to the next.
struct UpdateRun {
  UpdateRun(const Request& request, const Voice& v) : r(request), voice(v) {}
  const Request& r;
  const Voice& voice;
  quint32 address = 0;
  QString shown;    // the address as the converter's
  QString project;  // the project folder, absolute
  QString workspace = QCoreApplication::applicationDirPath();
  std::unique_ptr<QTemporaryDir> folder;  // this run's own folder: the images and the job file
  QString jobPath;
  QList<SentImage> sending;
  QStringList sizes;  // each image's name, size, address and CRC, for the dry run
  QString options;    // as the log names them
};

// How a run ends: its exit code and its result line.
Outcome ending(int code, const QString& text) { return Outcome{code, text}; }

Outcome stoppedBefore() { return Outcome{kExitInterrupted, stoppedResult(QStringLiteral("unchanged"))}; }

// The address and the project folder of the request, or why they cannot be used.
std::optional<Outcome> checkTarget(UpdateRun& run) {
  const auto address = parseAddress(run.r.address);
  if (!address)
    return ending(kExitUsage,
                  QStringLiteral("refused: %1 is not an address (four numbers from 0 to 255 separated by dots)")
                      .arg(run.r.address));
  run.address = *address;
  run.shown = formatAddress(*address);
  switch (addressRefusal(*address)) {
    case AddressRefusal::ThisNetwork:
      return ending(kExitUsage,
                    QStringLiteral("refused: ") + T(Txt::CannotBeTheAddressOfOneConverterAddresses).arg(run.shown));
    case AddressRefusal::Multicast:
      return ending(kExitUsage,
                    QStringLiteral("refused: ") + T(Txt::CannotBeTheAddressOfOneConverterItIs_5039).arg(run.shown));
    case AddressRefusal::Reserved:
      return ending(kExitUsage,
                    QStringLiteral("refused: ") + T(Txt::CannotBeTheAddressOfOneConverterItIs_5038).arg(run.shown));
    case AddressRefusal::None: break;
  }
  run.project = QDir::cleanPath(QFileInfo(run.r.project).absoluteFilePath());
  if (!QFileInfo(run.project).isDir())
    return ending(kExitUsage, QStringLiteral("refused: %1 is not a project folder").arg(run.r.project));
  return std::nullopt;
}

// The configuration compiled into the project's bin/, unless only the firmware goes or the
// images already there are sent.
std::optional<Outcome> compileImages(const UpdateRun& run) {
  if (run.r.option == FirmwareOnly || !run.r.compile) return std::nullopt;
  QString error;
  if (!compileAndWriteBankFiles(run.project, textTable(), &error))
    return ending(kExitUsage, QStringLiteral("refused: ") + error.simplified());
  return std::nullopt;
}

// Copies each image the job sends (the firmware of the workspace, the banks of the project's
// bin/) into the run's folder; `bytes` receives them in order.
std::optional<Outcome> copyImages(const UpdateRun& run, const QList<JobImage>& images, QList<QByteArray>* bytes) {
  for (const JobImage& image : images) {
    const QString name = QFileInfo(image.file).fileName();
    const QString source =
        image.firmware ? firmwareFilePath(run.workspace) : run.project + QStringLiteral("/bin/") + name;
    WholeFile f = readWholeFile(source);
    if (!f)
      return ending(kExitUsage,
                    QStringLiteral("refused: cannot read %1: %2%3")
                        .arg(QDir::toNativeSeparators(source), f.reason,
                             image.firmware ? QStringLiteral(" (send the configuration alone with --configuration)")
                                            : QString()));
    *bytes << std::move(f.bytes);
    QString error;
    if (!writeRunFile(image.file, bytes->last(), &error))
      return ending(kExitFailed, QStringLiteral("failed: ") + error);
  }
  return std::nullopt;
}

// The images and the job file go into a folder of this run: parallel runs never share a file the
// updater reads.
std::optional<Outcome> prepareRunFolder(UpdateRun& run) {
  run.folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kolvane-update-XXXXXX"));
  const QTemporaryDir& dir = *run.folder;
  if (!dir.isValid())
    return ending(kExitFailed, QStringLiteral("failed: cannot create a folder for the job: %1").arg(dir.errorString()));
  QDir(dir.path()).mkpath(QStringLiteral("bin"));
  QDir(dir.path()).mkpath(QStringLiteral("MASTER"));
  UpdateJobInput in;
  in.octets = run.shown.split(u'.');
  in.option = run.r.option;
  in.readBack = run.r.readBack;
  in.workspaceFolder = dir.path();
  in.projectFolder = dir.path();
  const QList<JobImage> images = updateJobImages(in);
  QList<QByteArray> bytes;
  if (auto failed = copyImages(run, images, &bytes)) return failed;
  run.jobPath = dir.filePath(QStringLiteral("Ethernet_Update.xml"));
  if (QString error; !writeRunFile(run.jobPath, updateJobXml(in), &error))
    return ending(kExitFailed, QStringLiteral("failed: ") + error);

  for (int i = 0; i < images.size(); ++i) {
    run.sending.push_back({QFileInfo(images[i].file).fileName(), bytes[i]});
    run.sizes << QStringLiteral("%1 (%2 bytes at 0x%3, CRC-32 %4)")
                     .arg(run.sending.last().name)
                     .arg(bytes[i].size())
                     .arg(images[i].startAddress, 5, 16, QLatin1Char('0'))
                     .arg(imageCrc32(bytes[i]), 8, 16, QLatin1Char('0'));
  }
  run.options =
      QString::fromLatin1(optionName(run.r.option)) + (run.r.readBack ? QStringLiteral(" --read-back") : QString());
  return std::nullopt;
}

// `o` as the result of the run, written to the project's update log (a dry run writes nothing).
Outcome logged(const UpdateRun& run, const Outcome& o) {
  QString error;
  const std::lock_guard<std::mutex> lock(logMutex);
  if (!run.r.dryRun &&
      !appendUpdateLog(run.project, updateLogLine(run.address, run.options, o.exitCode, run.sending, o.result), &error))
    run.voice.say(QStringLiteral("warning: this update is not in the log: ") + error);
  return o;
}

// The reachability check of the window: nothing when the converter answers.
std::optional<Outcome> checkReachable(const UpdateRun& run) {
  run.voice.say(QStringLiteral("checking %1").arg(run.shown));
  std::unique_ptr<EchoClient> client = makeSystemEchoClient();
  PingClock clock = PingClock::system();
  clock.stopRequested = stopAsked;
  const PingOutcome ping = sendPing(*client, run.shown, clock);
  if (ping.failure == PingOutcome::Failure::Stopped || stopAsked()) return stoppedBefore();
  if (ping.reachable) return std::nullopt;
  if (ping.failure == PingOutcome::Failure::NotPermitted)
    return ending(
        kExitUnreachable,
        QStringLiteral("not checked: this computer permits this program no ICMP echo request (%1); "
                       "run it as root or give it the right to raw sockets (setcap cap_net_raw+ep kolvane-cli)")
            .arg(ping.error));
  if (ping.pingRes == PingReplyEmpty)
    return ending(kExitUnreachable, QStringLiteral("not reachable: ") + T(Txt::DeviceNotFound).simplified());
  return ending(kExitUnreachable, QStringLiteral("not reachable: ") + T(Txt::ErrorCheckTheIpAddress).simplified());
}

// What the update changes against the images last sent to this address from this project.
void sayWhatChanges(const UpdateRun& run) {
  QList<std::pair<QString, QByteArray>> next;
  for (const SentImage& image : run.sending) next.push_back({image.name, image.bytes});
  const std::optional<QStringList> changes = diffAgainstFolder(sentImagesFolder(run.project, run.address), next);
  if (!changes) {
    run.voice.say(
        QStringLiteral("first update of %1 from this project: no images sent earlier to compare with").arg(run.shown));
  } else if (changes->isEmpty()) {
    run.voice.say(QStringLiteral("the images are the same as the ones last sent to %1").arg(run.shown));
  } else {
    run.voice.say(QStringLiteral("what changes on %1 against the images last sent to it:").arg(run.shown));
    for (const QString& line : *changes) run.voice.say(QStringLiteral("  ") + line);
  }
}

// How the device updater ended, when it did not end done and verified; nothing when it did.
std::optional<Outcome> updaterFailed(const ProgramOutcome& ran, const QStringList& lines, const QString& program,
                                     int limitMs) {
  for (const QString& line : lines)
    if (line.trimmed().startsWith(QLatin1String("@ABORTED ")))
      return ending(kExitInterrupted, stoppedResult(line.trimmed().section(u' ', 1, 1)));
  if (ran.state == ProgramOutcome::State::Ended)
    return ending(kExitInterrupted,
                  QStringLiteral("stopped at once (Ctrl-C twice), the converter is in an unknown state: "
                                 "the device updater was ended in the middle of its work; run the update again"));
  if (ran.state == ProgramOutcome::State::NotStarted)
    return ending(kExitFailed, QStringLiteral("failed: ") + T(Txt::TheDeviceUpdaterCouldNot).arg(program, ran.error));
  if (ran.state == ProgramOutcome::State::TimedOut)
    return ending(kExitFailed,
                  QStringLiteral("failed: ") + T(Txt::TheDeviceUpdaterHasNot).arg(limitMs / 1000).simplified());
  if (ran.crashed)
    return ending(kExitFailed, QStringLiteral("failed: ") + T(Txt::TheDeviceUpdaterEndedAbnormally).simplified());
  if (ran.exitCode != 0) {
    const QString why = updaterFailure(ran.output);
    return ending(kExitFailed, QStringLiteral("failed: ") +
                                   (why.isEmpty() ? QStringLiteral("exit code %1").arg(ran.exitCode) : why));
  }
  return std::nullopt;
}

// Done and verified on the converter: the images written as the updater lists them, and the
// images sent kept for the next comparison.
Outcome doneAndVerified(const UpdateRun& run, const QStringList& lines) {
  QStringList written;
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();  // @IMAGE <operation> <bytes> <read back 1|0> <file>
    if (line.startsWith(QLatin1String("@IMAGE ")))
      written << QStringLiteral("%1 %2 bytes%3")
                     .arg(line.section(u' ', 4), line.section(u' ', 2, 2),
                          line.section(u' ', 3, 3) == QLatin1String("1") ? QStringLiteral(" read back") : QString());
  }
  if (QString error; !keepSentImages(run.project, run.address, run.sending, &error))
    run.voice.say(QStringLiteral("warning: the images sent are not kept for the next comparison: ") + error);
  return {kExitDone, QStringLiteral("done, verified: ") + written.join(QStringLiteral(", "))};
}

// Runs the device updater on the run's job, its progress on standard error, and tells how it
// ended.
Outcome sendImages(const UpdateRun& run) {
  const QString program = updaterProgramPath(run.workspace);
  if (!QFileInfo(program).isFile())
    return ending(kExitFailed, QStringLiteral("failed: ") + T(Txt::TheDeviceUpdaterIsMissing).arg(program));
  if (stopAsked()) return stoppedBefore();
  ProgressPrinter progress(run.voice);
  ProgramWait wait;
  wait.environment = {QStringLiteral("KOLVANE_UPDATER_FOR_CONFIGURATOR=1")};
  wait.tick = [&progress](qint64, const QStringList& lines) { progress.take(lines); };
  wait.stopRequested = stopAsked;
  wait.endNow = endAsked;
  const ProgramOutcome ran = Start_Program(program, {QStringLiteral("--job"), run.jobPath}, true, wait);
  progress.finish();

  const QStringList lines = ran.output.split(u'\n');
  if (auto failed = updaterFailed(ran, lines, program, wait.limitMs)) return *failed;
  return doneAndVerified(run, lines);
}

Outcome runUpdate(const Request& r, const Voice& voice) {
  UpdateRun run(r, voice);
  if (auto refused = checkTarget(run)) return *refused;
  // The images are compiled (or taken from bin/) and copied into a folder of this run, together
  // with its job file.
  if (auto refused = compileImages(run)) return *refused;
  if (auto failed = prepareRunFolder(run)) return *failed;
  if (stopAsked()) return logged(run, stoppedBefore());
  if (auto unreachable = checkReachable(run)) return logged(run, *unreachable);
  sayWhatChanges(run);
  if (r.dryRun) return {kExitDone, QStringLiteral("dry run, would send %1").arg(run.sizes.join(QStringLiteral(", ")))};
  return logged(run, sendImages(run));
}

// --- the batch ------------------------------------------------------------------------------

struct BatchLine {
  int number = 0;
  Request request;
  QString projectName;
  Outcome outcome;
  qint64 ms = 0;
  bool started = false;
};

bool parseOption(const QString& word, Request* r) {
  QString w = word;
  if (!w.startsWith(QLatin1String("--"))) w.prepend(QLatin1String("--"));
  if (w == QLatin1String("--firmware")) r->option = FirmwareOnly;
  else if (w == QLatin1String("--configuration")) r->option = ConfigurationOnly;
  else if (w == QLatin1String("--all")) r->option = FirmwareAndConfiguration;
  else if (w == QLatin1String("--read-back")) r->readBack = true;
  else if (w == QLatin1String("--dry-run")) r->dryRun = true;
  else return false;
  return true;
}

// One line of the batch file, "PROJECT ADDRESS [OPTION ...]" split into `words`, into `l`; false,
// with the error printed, when it cannot be used. `seen` holds the line of each address so far.
bool parseBatchLine(const QString& file, const QDir& base, const QStringList& words, QMap<quint32, int>& seen,
                    BatchLine* l) {
  const int number = l->number;
  if (words.size() < 2) {
    printError(QStringLiteral("%1 line %2: expected PROJECT ADDRESS [OPTION ...]").arg(file).arg(number));
    return false;
  }
  l->request.project = base.absoluteFilePath(words[0]);
  l->projectName = QFileInfo(words[0]).fileName();
  l->request.address = words[1];
  for (const QString& w : words.mid(2))
    if (!parseOption(w, &l->request)) {
      printError(QStringLiteral("%1 line %2: unknown option %3").arg(file).arg(number).arg(w));
      return false;
    }
  if (const auto a = parseAddress(l->request.address)) {
    if (seen.contains(*a)) {
      printError(QStringLiteral("%1 line %2: %3 is already updated by line %4")
                     .arg(file)
                     .arg(number)
                     .arg(formatAddress(*a))
                     .arg(seen[*a]));
      return false;
    }
    seen[*a] = number;
  }
  return true;
}

// The converters listed in `file`, each with `defaults` and the options of its line; false, with
// the error printed, when the file cannot be read, a line cannot be used or none is listed.
bool readBatchFile(const QString& file, const Request& defaults, QList<BatchLine>* lines) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    printError(QStringLiteral("cannot read %1: %2").arg(file, f.errorString()));
    return false;
  }
  const QDir base = QFileInfo(file).absoluteDir();
  QMap<quint32, int> seen;
  int number = 0;
  while (!f.atEnd()) {
    ++number;
    const QString text = QString::fromUtf8(f.readLine()).trimmed();
    if (text.isEmpty() || text.startsWith(u'#')) continue;
    BatchLine l;
    l.number = number;
    l.request = defaults;
    if (!parseBatchLine(file, base, QProcess::splitCommand(text), seen, &l)) return false;
    *lines << l;
  }
  if (lines->isEmpty()) {
    printError(QStringLiteral("%1 lists no converter").arg(file));
    return false;
  }
  return true;
}

// Each project is compiled once, before any run starts, so that parallel runs of one project
// send the same images and never write them at the same time. A line whose project cannot be
// compiled gets its refusal and never starts.
void compileProjects(QList<BatchLine>& lines) {
  QMap<QString, QString> compiled;  // project folder -> refusal (empty: compiled)
  for (BatchLine& l : lines) {
    const QString key = QDir::cleanPath(l.request.project);
    if (l.request.option == FirmwareOnly) continue;
    if (!compiled.contains(key)) {
      QString error;
      if (!QFileInfo(key).isDir())
        error = QStringLiteral("%1 is not a project folder").arg(QDir::toNativeSeparators(key));
      else if (!compileAndWriteBankFiles(key, textTable(), &error)) error = error.simplified();
      compiled[key] = error;
    }
    if (!compiled[key].isEmpty()) {
      l.outcome = {kExitUsage, QStringLiteral("refused: ") + compiled[key]};
      l.started = true;  // never starts
    }
  }
}

// At most `jobs` updates at once, each on a thread of this program with its own folder, job
// file and updater process; the lines of each carry its address.
void runInParallel(QList<BatchLine>& lines, int jobs) {
  // The runs word their results at the same time: the texts are built before they start.
  textTable().at(0);
  std::atomic<int> next{0};
  BatchLine* const line = lines.data();  // detached here, never by the threads
  const int count = int(lines.size());
  const auto work = [&] {
    for (int i; (i = next.fetch_add(1)) < count;) {
      BatchLine& l = line[i];
      if (l.started) continue;
      l.started = true;
      if (stopAsked()) {
        l.outcome = {kExitInterrupted, QStringLiteral("not begun (Ctrl-C), the converter is unchanged")};
        continue;
      }
      QElapsedTimer timer;
      timer.start();
      Request r = l.request;
      r.compile = false;
      l.outcome = runUpdate(r, Voice{QStringLiteral("[%1] ").arg(r.address), false});
      l.ms = timer.elapsed();
    }
  };
  std::vector<std::unique_ptr<QThread>> threads;
  for (int t = 0; t < std::min(jobs, count); ++t) {
    threads.emplace_back(QThread::create(work));
    threads.back()->start();
  }
  for (auto& t : threads) t->wait();
}

// The summary on standard output: one row per converter, then how many succeeded (returned).
int printSummary(const QList<BatchLine>& lines) {
  int wAddress = 7, wProject = 7;
  for (const BatchLine& l : lines) {
    wAddress = std::max(wAddress, int(l.request.address.size()));
    wProject = std::max(wProject, int(l.projectName.size()));
  }
  out(QStringLiteral("%1  %2  %3  %4")
          .arg(QStringLiteral("address"), -wAddress)
          .arg(QStringLiteral("project"), -wProject)
          .arg(QStringLiteral("time"), 7)
          .arg(QStringLiteral("result")));
  int succeeded = 0;
  for (const BatchLine& l : lines) {
    if (l.outcome.exitCode == kExitDone) ++succeeded;
    out(QStringLiteral("%1  %2  %3  %4")
            .arg(l.request.address, -wAddress)
            .arg(l.projectName, -wProject)
            .arg(QStringLiteral("%1 s").arg(double(l.ms) / 1000.0, 0, 'f', 1), 7)
            .arg(l.outcome.result));
  }
  out(QStringLiteral("%1 of %2 succeeded").arg(succeeded).arg(lines.size()));
  return succeeded;
}

int runBatch(const QString& file, int jobs, const Request& defaults) {
  QList<BatchLine> lines;
  if (!readBatchFile(file, defaults, &lines)) return kExitUsage;
  compileProjects(lines);
  runInParallel(lines, jobs);
  const int succeeded = printSummary(lines);
  if (stopAsked()) return kExitInterrupted;
  return succeeded == lines.size() ? kExitDone : kExitFailed;
}

int runUpdateCommand(const QStringList& args) {
  QCommandLineParser cli;
  const QCommandLineOption address({"a", "address"}, "The converter's address.", "A.B.C.D");
  const QCommandLineOption firmware("firmware", "Send the firmware only.");
  const QCommandLineOption configuration("configuration", "Send the configuration (bank1.bin, bank2.bin) only.");
  const QCommandLineOption all("all", "Send the firmware and the configuration (the default).");
  const QCommandLineOption readBack("read-back", "Read every image back after writing it.");
  const QCommandLineOption dryRun("dry-run", "Everything but the transfer: say what would be sent.");
  const QCommandLineOption noCompile("no-compile", "Send the images already in PROJECT/bin.");
  const QCommandLineOption batch("batch", "Update the converters listed in FILE.", "FILE");
  const QCommandLineOption jobs({"j", "jobs"}, "At most N updates at once (with --batch).", "N", "4");
  cli.addOptions({address, firmware, configuration, all, readBack, dryRun, noCompile, batch, jobs});
  if (!cli.parse(QStringList{QStringLiteral("update")} + args)) return printError(cli.errorText()), kExitUsage;

  Request r;
  const int parts = int(cli.isSet(firmware)) + int(cli.isSet(configuration)) + int(cli.isSet(all));
  if (parts > 1) return printError(QStringLiteral("give one of --firmware, --configuration and --all")), kExitUsage;
  r.option = cli.isSet(firmware)        ? FirmwareOnly
             : cli.isSet(configuration) ? ConfigurationOnly
                                        : FirmwareAndConfiguration;
  r.readBack = cli.isSet(readBack);
  r.dryRun = cli.isSet(dryRun);
  r.compile = !cli.isSet(noCompile);
  r.address = cli.value(address).trimmed();
  const QStringList positional = cli.positionalArguments();
  if (cli.isSet(batch)) {
    if (!positional.isEmpty() || cli.isSet(address))
      return printError(QStringLiteral("--batch takes the projects and addresses from its file")), kExitUsage;
    if (parts > 0)
      return printError(QStringLiteral("with --batch, name --firmware or --configuration on the file's lines")),
             kExitUsage;
    bool ok = false;
    const int n = cli.value(jobs).toInt(&ok);
    if (!ok || n < 1 || n > 64) return printError(QStringLiteral("--jobs takes a number from 1 to 64")), kExitUsage;
    const InterruptGuard interruptible;
    return runBatch(cli.value(batch), n, r);
  }
  if (cli.isSet(jobs)) return printError(QStringLiteral("--jobs goes with --batch")), kExitUsage;
  if (positional.size() != 1)
    return printError(QStringLiteral("update takes one project folder (or --batch FILE)")), kExitUsage;
  if (r.address.isEmpty()) return printError(QStringLiteral("update needs --address A.B.C.D")), kExitUsage;
  r.project = positional[0];
  const InterruptGuard interruptible;
  const Outcome o = runUpdate(r, Voice{QString(), stderrIsTerminal()});
  out(QStringLiteral("%1: %2").arg(r.address, o.result));
  return stopAsked() ? kExitInterrupted : o.exitCode;
}

}  // namespace

static Register update{
    "update", runUpdateCommand,
    "update PROJECT_DIR --address A.B.C.D [--firmware | --configuration | --all] [--read-back] [--dry-run]\n"
    "                  [--no-compile]\n"
    "       kolvane-cli update --batch FILE [--jobs N] [--read-back] [--dry-run]\n"
    "  Updates a converter as the update window does: the address is checked, the project compiled, the\n"
    "  converter asked for an echo, then the device updater sends the images and the converter verifies\n"
    "  each one. Progress goes to standard error, one result line to standard output.\n"
    "  --firmware, --configuration, --all  what is sent (default --all: firmware and configuration)\n"
    "  --read-back    read every image back after writing it\n"
    "  --dry-run      everything but the transfer; says what would be sent\n"
    "  --no-compile   send the images already in PROJECT_DIR/bin\n"
    "  --batch FILE   one converter per line: PROJECT_DIR ADDRESS [firmware|configuration|all|read-back|dry-run]\n"
    "                 (a relative PROJECT_DIR is read from FILE's folder; # begins a comment); at most\n"
    "                 --jobs N (default 4) at once, then a table of address, project, time and result\n"
    "  After a verified update the images sent are kept in PROJECT_DIR/bin/sent/ADDRESS/ and every update\n"
    "  is appended to PROJECT_DIR/bin/update.log.\n"
    "  Ctrl-C stops every update after the command in progress and says how each converter is left;\n"
    "  Ctrl-C again ends the updaters at once.\n"
    "  Exit: 0 done and verified (a batch: every line), 1 failed, 2 wrong arguments or a project that\n"
    "  cannot be sent, 3 the converter is not reachable or this computer permits no echo request,\n"
    "  130 stopped with Ctrl-C.\n"};

}  // namespace kv::cli
