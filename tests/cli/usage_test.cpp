// kolvane-cli as a new user tries it: --help, help COMMAND, COMMAND --help, --version, and a
// one-line reason with exit 2 for every wrong call.
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct UsageRun {
  int exitCode;
  QString out, err;
};

// Starts the program with nothing on standard input and waits up to 30 seconds; both streams are
// decoded from UTF-8.
UsageRun cli(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(KOLVANE_CLI), args);
  EXPECT_TRUE(p.waitForFinished(30000));
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(CliUsage, HelpAndVersionAnswerOnStandardOutput) {
  const struct {
    QStringList args;
    const char* begins;
  } cases[] = {
      {{"--help"}, "usage: kolvane-cli COMMAND [ARGUMENTS]\n"},
      {{"-h"}, "usage: kolvane-cli COMMAND [ARGUMENTS]\n"},
      {{"help"}, "usage: kolvane-cli COMMAND [ARGUMENTS]\n"},
      {{"help", "update"}, "usage: kolvane-cli update PROJECT_DIR --address A.B.C.D"},
      {{"update", "--help"}, "usage: kolvane-cli update PROJECT_DIR --address A.B.C.D"},
      {{"inspect", "-h"}, "usage: kolvane-cli inspect BANK1 [BANK2]"},
      {{"--version"}, "kolvane-cli 1.104\n"},
  };
  for (const auto& c : cases) {
    // Each failure is tagged with the arguments of its case, so one loop can report many calls.
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    const UsageRun r = cli(c.args);
    EXPECT_EQ(r.exitCode, 0);
    // Only the start of the output is fixed; the rest of each help text is free to change.
    EXPECT_TRUE(r.out.startsWith(QLatin1String(c.begins))) << r.out.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  }
  // The overview names every command.
  const QString overview = cli({"--help"}).out;
  // Each command's synopsis has to appear somewhere in the general help.
  for (const char* command :
       {"check PROJECT_DIR", "compile PROJECT_DIR", "inspect BANK1", "texts [FILE]", "update PROJECT_DIR"})
    EXPECT_TRUE(overview.contains(QLatin1String(command))) << command;
}

TEST(CliUsage, AWrongCallSaysWhyInOneLineAndExits2) {
  const struct {
    QStringList args;
    const char* says;
  } cases[] = {
      {{}, "error: no command given (kolvane-cli --help lists the commands)\n"},
      {{"frobnicate"}, "error: unknown command 'frobnicate' (kolvane-cli --help lists the commands)\n"},
      {{"help", "frobnicate"}, "error: unknown command 'frobnicate'"},
      {{"update", "--jobs", "3", "p", "--address", "127.0.0.1"}, "error: --jobs goes with --batch\n"},
      {{"update", "--batch"}, "error: Missing value after '--batch'.\n"},
      {{"update", "--batch", "f", "--jobs", "0"}, "error: --jobs takes a number from 1 to 64\n"},
      {{"update", "a", "b", "--address", "127.0.0.1"}, "error: update takes one project folder (or --batch FILE)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    const UsageRun r = cli(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith(QLatin1String(c.says))) << r.err.toStdString();
    // Exactly one newline: the reason is a single line and nothing follows it.
    EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
    // Errors go only to standard error, never to standard output.
    EXPECT_TRUE(r.out.isEmpty());
  }
}

}  // namespace
