// kolvane-cli update against simulated converters on their own loopback addresses: one converter,
// the dry run, the refusals with their exit codes, a batch where one converter fails and one
// is silent while the others get exactly their own project's images, and Ctrl-C in the middle of
// a transfer.
#include <algorithm>
#include <csignal>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "project/workspace.h"
#include "sim_process.h"
#include "update/echo_client.h"

namespace kv {
namespace {

constexpr int kFirmwareSize = 30000;

// Outcome of one CLI run. The default of -1 stays only where nothing set the code;
// RunningCli::finish also reports -1 when the process did not exit normally, so a run ended by a
// signal never equals an expected exit code.
struct CliRun {
  int exitCode = -1;
  QString out, err;
};

// Each test gets a fresh temporary workspace holding a copy of kolvane-cli, the installed updater
// and the firmware image. It creates projects with makeProject, starts simulators with simArgs,
// runs the CLI with run, and then compares the simulators' dump files (dump) with the project's
// bin files (bin).
class CliUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    auto echo = makeSystemEchoClient();
    EchoError e;
    // Only a failed probe flagged notPermitted skips the test; any other echo failure lets the
    // test go on and fail on its own terms.
    if (!echo->send(0x7F000001, "probe", 0, &e) && e.notPermitted)
      GTEST_SKIP() << "no ICMP socket is permitted here: " << e.text.toStdString();
    // A workspace of its own: the command line, the updater and the firmware side by side.
    Workspace& ws = workspace_;
    // Every later path (projects, MASTER, the CLI copy, dump files) lies under the temporary
    // directory, so tests do not share files.
    ASSERT_TRUE(ws.prepareFolders(ws_.path()));
    cli_ = ws_.file(QStringLiteral("kolvane-cli"));
    // QFile::copy does not overwrite, which is fine here because each test starts from a new
    // TempDir.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KOLVANE_CLI), cli_));
    // The copy must be executable by its owner, or QProcess cannot start it.
    QFile::setPermissions(cli_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    test::installUpdater(ws_.path());
    // firmware_ keeps the exact bytes written to MASTER, so firmware dumps and kept copies can be
    // compared with it byte for byte.
    firmware_ = test::imageBytes(kFirmwareSize, 52807);
    // The refusals test deletes this file to provoke the "only --configuration" refusal.
    test::writeFile(ws_.file(QStringLiteral("MASTER/Sim52807.sim")), firmware_);
  }

  // A project; its J1939 baud rate code makes its parameter image its own.
  QString makeProject(const QString& name, int baudRate = 3) {
    Workspace& ws = workspace_;
    // EXPECT rather than ASSERT because the function returns a value; a failed creation shows up
    // in the later checks.
    EXPECT_EQ(createProject(ws, name), NewProjectResult::Created);
    // Host_Name and J1939_BAUDRATE differ per project, which is what makes two projects' images
    // differ; the batch test's EXPECT_NE on bank1.bin relies on FleetA (3) and FleetB (2).
    test::writeFile(ws.Project_Path + QStringLiteral("/ParGen.xml"),
                    QStringLiteral("<Par_Gen><Host_Name>%1</Host_Name><J1939_BAUDRATE>%2</J1939_BAUDRATE></Par_Gen>"
                                   "<!--SW_VERSION = 1.104-->")
                        .arg(name.toLower())
                        .arg(baudRate)
                        .toUtf8());
    // Project_Path follows the most recently created project, so callers keep the returned copy to
    // tell several projects apart.
    return ws.Project_Path;
  }

  // Blocks for up to four minutes; if it times out, the failed expectation is recorded and
  // whatever output has arrived is still returned.
  CliRun run(const QStringList& args) {
    QProcess p;
    p.start(cli_, QStringList{QStringLiteral("update")} + args);
    EXPECT_TRUE(p.waitForFinished(240000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  }

  // The simulated converter at `address`, dumping its three memory ranges into files named after it.
  QStringList simArgs(const QString& address) const {
    // Dump files are named after the address, for example "127.0.0.31.bank1", so several
    // simulators in one test never write to the same file.
    const QString prefix = ws_.file(address);
    // The bank2 dump covers only 0x8000 bytes from 0x80000, which is why tests compare it with
    // bank2.bin.left(0x8000); firmware is dumped for exactly kFirmwareSize bytes from 0x8000.
    return {"--address",    address,
            "--boot-delay", "50",
            "--dump",       QStringLiteral("0x07000:2048:%1.bank1").arg(prefix),
            "--dump",       QStringLiteral("0x80000:%1:%2.bank2").arg(0x8000).arg(prefix),
            "--dump",       QStringLiteral("0x8000:%1:%2.firmware").arg(kFirmwareSize).arg(prefix)};
  }
  QByteArray dump(const QString& address, const char* what) const {
    return test::readFile(ws_.file(address) + u'.' + QLatin1String(what));
  }
  static QByteArray bin(const QString& project, const char* name) {
    return test::readFile(project + QStringLiteral("/bin/") + QLatin1String(name));
  }

  test::TempDir ws_;
  Workspace workspace_;  // the test's own workspace
  QString cli_;
  QByteArray firmware_;
};

TEST_F(CliUpdate, OneConverterIsUpdatedVerifiedRecordedAndKept) {
  const QString project = makeProject(QStringLiteral("Truck1"));
  test::SimProcess sim;
  ASSERT_TRUE(sim.start(simArgs(QStringLiteral("127.0.0.31"))));
  const CliRun r = run({project, "--address", "127.0.0.31", "--all", "--read-back"});
  // The simulator is stopped before the exit code is checked and before any dump file is read.
  sim.stop();
  ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();

  // One result line; progress on standard error, a line per phase and no carriage return.
  EXPECT_EQ(r.out.count(u'\n'), 1);
  // The prefix stops after "bank2.bin " because bank2.bin's size comes from the project and is not
  // fixed by this test.
  EXPECT_TRUE(r.out.startsWith(QStringLiteral(
      "127.0.0.31: done, verified: Sim52807.sim 30000 bytes read back, bank1.bin 2048 bytes read back, bank2.bin ")))
      << r.out.toStdString();
  // Progress for the 30000-byte firmware is reported in percentages, one line per report, and the
  // test expects a 50% line among them.
  EXPECT_TRUE(r.err.contains(QStringLiteral("operation 1/3 Sim52807.sim: write 50%"))) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("operation 3/3 bank2.bin: verify"))) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains(u'\r'));

  const QByteArray bank1 = bin(project, "bank1.bin"), bank2 = bin(project, "bank2.bin");
  // 2048 bytes, the same length as the simulator's bank1 dump, so the comparison below is exact.
  ASSERT_EQ(bank1.size(), 2048);
  EXPECT_EQ(dump(QStringLiteral("127.0.0.31"), "firmware"), firmware_);
  EXPECT_EQ(dump(QStringLiteral("127.0.0.31"), "bank1"), bank1);
  EXPECT_EQ(dump(QStringLiteral("127.0.0.31"), "bank2"), bank2.left(0x8000));

  // The images sent are kept per address, and the update is logged with their checksums.
  const QString sent = project + QStringLiteral("/bin/sent/127.0.0.31/");
  EXPECT_EQ(test::readFile(sent + QStringLiteral("bank1.bin")), bank1);
  EXPECT_EQ(test::readFile(sent + QStringLiteral("bank2.bin")), bank2);
  EXPECT_EQ(test::readFile(sent + QStringLiteral("Sim52807.sim")), firmware_);
  // Empty parts are skipped so a trailing newline does not count; one run must give exactly one
  // log line.
  const QStringList log = QString::fromUtf8(bin(project, "update.log")).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(log.size(), 1);
  // The log line repeats the address and options as given, the exit code and a crc32 per image;
  // the checksum values themselves are not pinned.
  EXPECT_TRUE(log[0].contains(QStringLiteral(" 127.0.0.31 --all --read-back exit=0 Sim52807.sim crc32=")))
      << log[0].toStdString();
  EXPECT_TRUE(log[0].contains(QStringLiteral("bank1.bin crc32="))) << log[0].toStdString();

  // What a new update would change: nothing, the firmware of the workspace included.
  QProcess diff;
  diff.start(cli_, {QStringLiteral("diff"), sent, project});
  ASSERT_TRUE(diff.waitForFinished(30000));
  EXPECT_EQ(diff.exitCode(), 0);
  EXPECT_EQ(diff.readAllStandardOutput(), "No differences.\n");
}

TEST_F(CliUpdate, DryRunSendsNothingAndSaysWhatWouldBeSent) {
  const QString project = makeProject(QStringLiteral("Truck2"));
  test::SimProcess sim;
  ASSERT_TRUE(sim.start(simArgs(QStringLiteral("127.0.0.32"))));
  // --configuration restricts the plan to bank1.bin and bank2.bin, so the firmware must not be
  // mentioned.
  const CliRun r = run({project, "--address", "127.0.0.32", "--configuration", "--dry-run"});
  sim.stop();
  ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(
      r.out.startsWith(QStringLiteral("127.0.0.32: dry run, would send bank1.bin (2048 bytes at 0x07000, CRC-32 ")))
      << r.out.toStdString();
  EXPECT_FALSE(r.out.contains(QStringLiteral("Sim52807.sim")));
  // Memory the simulator was never told to write reads as 0xFF, so an all-0xFF dump proves nothing
  // was sent.
  EXPECT_EQ(dump(QStringLiteral("127.0.0.32"), "bank1"), QByteArray(2048, char(0xFF)));
  // A dry run leaves no kept images and no log entry.
  EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral("/bin/sent")));
  EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral("/bin/update.log")));
}

TEST_F(CliUpdate, RefusalsAndFailuresHaveTheirExitCodes) {
  const QString project = makeProject(QStringLiteral("Truck3"));
  QDir(project).mkpath(QStringLiteral("bin"));
  const QString broken = makeProject(QStringLiteral("Broken"));
  // The truncated XML replaces the valid ParGen.xml that makeProject wrote, so this project cannot
  // be turned into images and is refused.
  test::writeFile(broken + QStringLiteral("/ParGen.xml"), "<Par_Gen><Host_Name>x</Host");
  test::SimProcess wrongKeys;
  // A simulator started with these --protections values refuses the updater's UNLOCK, which gives
  // the only case in the table with exit code 1: a failure during the update rather than a refusal
  // before it.
  ASSERT_TRUE(
      wrongKeys.start(simArgs(QStringLiteral("127.0.0.33")) + QStringList{"--protections", "0x001,0x002,0x003"}));
  const struct {
    QStringList args;
    int exitCode;
    // Refusals exit with 2, and the single failure after contact with the converter exits with 1.
    const char* says;  // on standard output (or standard error for a wrong call)
  } cases[] = {
      {{project}, 2, "update needs --address"},
      {{project, "--address", "127.0.0.300"}, 2, "127.0.0.300: refused: 127.0.0.300 is not an address"},
      {{project, "--address", "0.1.2.3"}, 2, "refused: 0.1.2.3 cannot be the address of one converter"},
      {{project, "--address", "239.1.1.1"}, 2, "multicast"},
      {{project, "--address", "127.0.0.33", "--firmware", "--configuration"}, 2, "give one of"},
      {{project, "--address", "127.0.0.33", "--bogus"}, 2, "Unknown option 'bogus'"},
      {{ws_.file("nowhere"), "--address", "127.0.0.33"}, 2, "is not a project folder"},
      {{broken, "--address", "127.0.0.33", "--configuration"}, 2, "127.0.0.33: refused: "},
      {{project, "--address", "127.0.0.33", "--all"},
       1,
       "127.0.0.33: failed: Operation 1: the converter at 127.0.0.33 port 2008 refused UNLOCK"},
  };
  // Output and error are searched together because a wrong call prints to standard error while
  // refusals print to standard output.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    const CliRun r = run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE((r.out + r.err).contains(QString::fromUtf8(c.says))) << r.out.toStdString() << r.err.toStdString();
  }
  wrongKeys.stop();
  // Checked after every case: neither the refusals nor the failed UNLOCK wrote any firmware.
  EXPECT_EQ(dump(QStringLiteral("127.0.0.33"), "firmware"), QByteArray(kFirmwareSize, char(0xFF)));

  // Without the firmware file only the configuration can be sent, and the refusal says so.
  QFile::remove(ws_.file(QStringLiteral("MASTER/Sim52807.sim")));
  // No option is given here; with the firmware file gone the refusal must point to
  // --configuration.
  const CliRun r = run({project, "--address", "127.0.0.33"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.out.contains(QStringLiteral("--configuration"))) << r.out.toStdString();
}

TEST_F(CliUpdate, ABatchUpdatesInParallelAndSummarises) {
  // FleetB's baud rate code 2 makes its images differ from FleetA's, whose code is 3.
  const QString a = makeProject(QStringLiteral("FleetA")), b = makeProject(QStringLiteral("FleetB"), 2);
  test::SimProcess s1, s2, s3, s4;
  ASSERT_TRUE(s1.start(simArgs(QStringLiteral("127.0.0.41"))));
  ASSERT_TRUE(s2.start(simArgs(QStringLiteral("127.0.0.42"))));
  ASSERT_TRUE(s3.start(simArgs(QStringLiteral("127.0.0.43"))));
  ASSERT_TRUE(s4.start(simArgs(QStringLiteral("127.0.0.44")) + QStringList{"--protections", "0x001,0x002,0x003"}));
  // 127.0.0.45 has no converter at all: it answers the echo (loopback) and nothing else.
  const QString list = ws_.file(QStringLiteral("fleet.txt"));
  // The list exercises a comment line, a quoted absolute path, an option written without dashes
  // and two options on one line.
  test::writeFile(list, QStringLiteral("# fleet\n"
                                       "PROJECTS/FleetA 127.0.0.41\n"
                                       "\"%1\" 127.0.0.42 configuration\n"
                                       "PROJECTS/FleetA 127.0.0.43 --configuration --read-back\n"
                                       "PROJECTS/FleetB 127.0.0.44\n"
                                       "PROJECTS/FleetB 127.0.0.45 --configuration\n")
                            .arg(b)
                            .toUtf8());
  // Five converters with four jobs; the result table must still list them in the file's order.
  const CliRun r = run({"--batch", list, "--jobs", "4"});
  for (test::SimProcess* s : {&s1, &s2, &s3, &s4}) s->stop();
  // Exit code 1 because at least one converter failed: .44 refuses UNLOCK and .45 has no
  // converter.
  EXPECT_EQ(r.exitCode, 1) << r.out.toStdString() << r.err.toStdString();

  const QStringList rows = r.out.split(u'\n', Qt::SkipEmptyParts);
  // One header row, five result rows and one summary row.
  ASSERT_EQ(rows.size(), 7) << r.out.toStdString();
  EXPECT_TRUE(rows[0].startsWith(QStringLiteral("address     project  ")));
  const char* expected[][3] = {
      {"127.0.0.41", "FleetA", "done, verified: Sim52807.sim"},
      {"127.0.0.42", "FleetB", "done, verified: bank1.bin"},
      {"127.0.0.43", "FleetA", "done, verified: bank1.bin 2048 bytes read back"},
      {"127.0.0.44", "FleetB", "failed: Operation 1: the converter at 127.0.0.44 port 2008 refused UNLOCK"},
      {"127.0.0.45", "FleetB", "failed: "}};
  // Rows are indexed in list order, so this passes only if the table is printed in the batch
  // file's order, not in the order the jobs finish.
  for (int i = 0; i < 5; ++i) {
    const QStringList cols = rows[i + 1].split(u' ', Qt::SkipEmptyParts);
    EXPECT_EQ(cols.value(0), QLatin1String(expected[i][0]));
    EXPECT_EQ(cols.value(1), QLatin1String(expected[i][1]));
    EXPECT_TRUE(rows[i + 1].contains(QLatin1String(expected[i][2]))) << rows[i + 1].toStdString();
  }
  // Only .41, .42 and .43 succeed.
  EXPECT_EQ(rows[6], QStringLiteral("3 of 5 succeeded"));
  // In a batch each progress line is prefixed with the address; .42 runs configuration only, so it
  // has 2 operations.
  EXPECT_TRUE(r.err.contains(QStringLiteral("[127.0.0.42] operation 2/2 bank2.bin: write"))) << r.err.toStdString();

  // Each converter holds its own project's images.
  const QByteArray erasedFirmware(kFirmwareSize, char(0xFF));
  const struct {
    const char* address;
    QString project;
    bool firmware;
  } held[] = {{"127.0.0.41", a, true}, {"127.0.0.42", b, false}, {"127.0.0.43", a, false}};
  for (const auto& h : held) {
    SCOPED_TRACE(h.address);
    EXPECT_EQ(dump(QLatin1String(h.address), "bank1"), bin(h.project, "bank1.bin"));
    EXPECT_EQ(dump(QLatin1String(h.address), "bank2"), bin(h.project, "bank2.bin").left(0x8000));
    EXPECT_EQ(dump(QLatin1String(h.address), "firmware"), h.firmware ? firmware_ : erasedFirmware);
  }
  EXPECT_NE(bin(a, "bank1.bin"), bin(b, "bank1.bin"));
  // FleetA's log has one line each for .41 and .43; FleetB's has three, for .42, .44 and .45, so
  // failed updates are logged as well.
  EXPECT_EQ(QString::fromUtf8(bin(a, "update.log")).count(u'\n'), 2);
  EXPECT_EQ(QString::fromUtf8(bin(b, "update.log")).count(u'\n'), 3);
}

TEST_F(CliUpdate, ABatchFileThatCannotBeRunIsRefusedWhole) {
  makeProject(QStringLiteral("FleetC"));
  // Each bad batch file must be refused before any converter is contacted; no simulator runs in
  // this test.
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"PROJECTS/FleetC 127.0.0.51\nPROJECTS/FleetC 127.0.0.051\n", "line 2: 127.0.0.51 is already updated by line 1"},
      {"PROJECTS/FleetC\n", "line 1: expected PROJECT ADDRESS"},
      {"PROJECTS/FleetC 127.0.0.51 everything\n", "line 1: unknown option everything"},
      {"# nothing\n", "lists no converter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The same file is rewritten for each case.
    const QString list = ws_.file(QStringLiteral("list.txt"));
    test::writeFile(list, c.text);
    const CliRun r = run({"--batch", list});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
    // A refused batch prints no result table at all.
    EXPECT_TRUE(r.out.isEmpty());
  }
}

#ifndef _WIN32
// kolvane-cli running on its own, to be interrupted the way a terminal does it.
class RunningCli {
 public:
  RunningCli(const QString& program, const QStringList& args) {
    p_.start(program, QStringList{QStringLiteral("update")} + args);
  }
  // Kills a CLI left running by a failed assertion, so no process outlives the test.
  ~RunningCli() {
    if (p_.state() != QProcess::NotRunning) {
      p_.kill();
      p_.waitForFinished(5000);
    }
  }
  // Waits until standard error holds every one of `texts`.
  bool waitForErr(const QStringList& texts, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    for (;;) {
      // readAllStandardError drains Qt's buffer, so the text is accumulated in err_ for later
      // checks and for finish.
      err_ += QString::fromUtf8(p_.readAllStandardError());
      if (std::all_of(texts.begin(), texts.end(), [this](const QString& x) { return err_.contains(x); })) return true;
      // Gives up after `ms` milliseconds or once the process has ended.
      if (t.elapsed() > ms || p_.state() == QProcess::NotRunning) return false;
      // Wakes on new output or after 50 ms, whichever comes first.
      p_.waitForReadyRead(50);
    }
  }
  // Sends SIGINT to the CLI's process id, as a terminal's Ctrl-C would.
  void interrupt() { ::kill(pid_t(p_.processId()), SIGINT); }
  // waitForFinished(0) lets QProcess notice a finish that is already pending before the state is
  // read.
  bool running() { return !p_.waitForFinished(0) && p_.state() != QProcess::NotRunning; }
  // Because a signal death is mapped to -1, the expected 130 can only come from the CLI handling
  // SIGINT and exiting normally with that code.
  CliRun finish(int ms = 30000) {
    EXPECT_TRUE(p_.waitForFinished(ms));
    err_ += QString::fromUtf8(p_.readAllStandardError());
    return {p_.exitStatus() == QProcess::NormalExit ? p_.exitCode() : -1, QString::fromUtf8(p_.readAllStandardOutput()),
            err_};
  }
  const QString& err() const { return err_; }

 private:
  QProcess p_;
  QString err_;
};

// Ctrl-C asks the updater to stop after the command in progress; the converter's state is said and
// logged, and the exit code is 130. The converters answer slowly, so the transfer is surely under way.
TEST_F(CliUpdate, CtrlCStopsTheUpdaterAndSaysHowTheConverterIsLeft) {
  const QString project = makeProject(QStringLiteral("Stopped"));
  test::SimProcess sim;
  // Slow answers keep the firmware write going long enough for the interrupt to land inside it.
  const QStringList slow = {"--delay-share", "1", "--delay-ms", "15"};
  ASSERT_TRUE(sim.start(simArgs(QStringLiteral("127.0.0.35")) + slow));
  RunningCli cli(cli_, {project, "--address", "127.0.0.35", "--all"});
  // Interrupting only after the write of operation 1 has been reported ensures the converter is
  // stopped in the middle of the transfer.
  ASSERT_TRUE(cli.waitForErr({"operation 1/3 Sim52807.sim: write"})) << cli.err().toStdString();
  cli.interrupt();
  const CliRun r = cli.finish();
  sim.stop();
  EXPECT_EQ(r.exitCode, 130) << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("Ctrl-C: every update stops after the command in progress")))
      << r.err.toStdString();
  EXPECT_EQ(r.out,
            QStringLiteral("127.0.0.35: stopped (Ctrl-C), the converter is in-boot-loader: The update was stopped. "
                           "The converter is left in its boot loader and its memory may be partly written, so it "
                           "does not run its application: run the update again to the end.\n"));
  const QString log = QString::fromUtf8(bin(project, "update.log"));
  EXPECT_TRUE(log.contains(QStringLiteral(" 127.0.0.35 --all exit=130 "))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("stopped (Ctrl-C), the converter is in-boot-loader"))) << log.toStdString();
  EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral("/bin/sent/127.0.0.35")));  // nothing verified to keep
  // The firmware dump must differ from the image: the write was cut short.
  EXPECT_NE(dump(QStringLiteral("127.0.0.35"), "firmware"), firmware_);
}

TEST_F(CliUpdate, CtrlCStopsEveryUpdateOfABatchAndBeginsNoMore) {
  makeProject(QStringLiteral("Fleet"));
  const QStringList slow = {"--delay-share", "1", "--delay-ms", "15"};
  test::SimProcess s1, s2;
  ASSERT_TRUE(s1.start(simArgs(QStringLiteral("127.0.0.36")) + slow));
  ASSERT_TRUE(s2.start(simArgs(QStringLiteral("127.0.0.37")) + slow));
  const QString list = ws_.file(QStringLiteral("fleet.txt"));
  test::writeFile(list,
                  "PROJECTS/Fleet 127.0.0.36\nPROJECTS/Fleet 127.0.0.37 --configuration\nPROJECTS/Fleet 127.0.0.38\n");
  RunningCli cli(cli_, {"--batch", list, "--jobs", "2"});
  ASSERT_TRUE(
      cli.waitForErr({"[127.0.0.36] operation 1/3 Sim52807.sim: write", "[127.0.0.37] operation 1/2 bank1.bin: write"}))
      << cli.err().toStdString();
  cli.interrupt();
  const CliRun r = cli.finish();
  EXPECT_EQ(r.exitCode, 130) << r.out.toStdString() << r.err.toStdString();
  const QStringList rows = r.out.split(u'\n', Qt::SkipEmptyParts);
  // One header row, three result rows and the summary.
  ASSERT_EQ(rows.size(), 5) << r.out.toStdString();
  EXPECT_TRUE(rows[1].contains(QStringLiteral("stopped (Ctrl-C), the converter is in-boot-loader")))
      << rows[1].toStdString();
  // The state of .37 is not pinned; only the wording up to it is.
  EXPECT_TRUE(rows[2].contains(QStringLiteral("stopped (Ctrl-C), the converter is "))) << rows[2].toStdString();
  EXPECT_TRUE(rows[3].contains(QStringLiteral("not begun (Ctrl-C), the converter is unchanged")))
      << rows[3].toStdString();
  EXPECT_EQ(rows[4], QStringLiteral("0 of 3 succeeded"));
  const QString log = QString::fromUtf8(bin(ws_.file(QStringLiteral("PROJECTS/Fleet")), "update.log"));
  // Only the two updates that had begun are logged; the one that never began adds no log line.
  EXPECT_EQ(log.count(QStringLiteral("exit=130")), 2) << log.toStdString();
}

// Whoever reads the command's lines goes away in the middle (a closed terminal, "| head"): the
// update still ends, verified, logged and kept.
TEST_F(CliUpdate, AnUpdateEndsProperlyWhenNobodyReadsItsLinesAnyMore) {
  const QString project = makeProject(QStringLiteral("Unread"));
  test::SimProcess sim;
  ASSERT_TRUE(sim.start(simArgs(QStringLiteral("127.0.0.34")) + QStringList{"--delay-share", "1", "--delay-ms", "5"}));
  QProcess p;  // the shell waits for both sides of its pipe
  // sh receives cli_ as $0 and the project as $1; head exits after two lines, closing the pipe
  // while the CLI still has output to write.
  p.start(
      QStringLiteral("sh"),
      {QStringLiteral("-c"),
       QStringLiteral("\"$0\" update \"$1\" --address 127.0.0.34 --configuration 2>&1 | head -n 2"), cli_, project});
  // sh returns only when both the CLI and head have ended, so the CLI must have finished by the
  // time the log is read.
  ASSERT_TRUE(p.waitForFinished(60000));
  sim.stop();
  EXPECT_TRUE(
      QString::fromUtf8(bin(project, "update.log")).contains(QStringLiteral(" 127.0.0.34 --configuration exit=0 ")));
  EXPECT_EQ(test::readFile(project + QStringLiteral("/bin/sent/127.0.0.34/bank2.bin")), bin(project, "bank2.bin"));
}

// A converter that no longer answers keeps its command in progress going through every retry; a
// second Ctrl-C ends the updater at once, and that too is said and logged.
TEST_F(CliUpdate, ASecondCtrlCEndsTheUpdaterAtOnce) {
  const QString project = makeProject(QStringLiteral("Hung"));
  test::SimProcess sim;
  // With --stop-after the simulated converter stops answering partway through the transfer.
  ASSERT_TRUE(sim.start(simArgs(QStringLiteral("127.0.0.39")) + QStringList{"--stop-after", "12"}));
  RunningCli cli(cli_, {project, "--address", "127.0.0.39", "--all"});
  ASSERT_TRUE(cli.waitForErr({"operation 1/3 Sim52807.sim: write"})) << cli.err().toStdString();
  // Gives the updater time to start repeating its unanswered request before the first Ctrl-C.
  QThread::msleep(400);  // the converter has stopped answering: the updater repeats its request
  cli.interrupt();
  QThread::msleep(500);
  // Half a second after the first Ctrl-C the CLI must still be running, because the first
  // interrupt waits for the command in progress.
  ASSERT_TRUE(cli.running()) << "the updater was expected to wait for its command in progress";
  // Times only the second Ctrl-C; the CLI must end within 3 s of it instead of waiting through its
  // retries.
  QElapsedTimer t;
  t.start();
  cli.interrupt();
  const CliRun r = cli.finish();
  EXPECT_LT(t.elapsed(), 3000);
  EXPECT_EQ(r.exitCode, 130) << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("Ctrl-C again: the device updaters are ended at once")))
      << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith(
      QStringLiteral("127.0.0.39: stopped at once (Ctrl-C twice), the converter is in an unknown state")))
      << r.out.toStdString();
  EXPECT_TRUE(QString::fromUtf8(bin(project, "update.log")).contains(QStringLiteral("exit=130")));
}
#endif

}  // namespace
}  // namespace kv
