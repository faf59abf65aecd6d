/*
 * Keeps the list of commands that kolvane-cli knows, prints errors, and hands a command on to
 * kolvane-cli-full in this program's folder. On Windows that program runs as a child sharing this
 * console and its exit code is passed back; elsewhere it replaces this process through execv.
 */
#include "cli_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#ifdef Q_OS_WIN
#include <QProcess>
#else
#include <unistd.h>
#endif

namespace kv::cli {

// A function-local static is built on first use, so a Register object in any other file's static
// initialisation can push into the list whatever order those files are initialised in.
std::vector<Command>& commands() {
  static std::vector<Command> list;
  return list;
}

void printError(const QString& text) { std::fprintf(stderr, "error: %s\n", text.toLocal8Bit().constData()); }

int runInFullCli(const char* command, const QStringList& args) {
#ifdef Q_OS_WIN
  const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kolvane-cli-full.exe"));
#else
  const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kolvane-cli-full"));
#endif
  if (!QFileInfo(program).isExecutable()) {
    printError(
        QStringLiteral("%1 needs %2, which is missing").arg(QLatin1String(command), QDir::toNativeSeparators(program)));
    return 2;
  }
  // Buffered output must be out before the other program writes to the same streams; execv would
  // discard it.
  std::fflush(stdout);
  std::fflush(stderr);
#ifdef Q_OS_WIN
  QProcess full;
  full.setProcessChannelMode(QProcess::ForwardedChannels);
  full.setInputChannelMode(QProcess::ForwardedInputChannel);
  full.start(program, QStringList{QLatin1String(command)} + args);
  // A timeout of -1 waits without limit, since the full command may run as long as it needs.
  if (!full.waitForStarted(-1) || !full.waitForFinished(-1)) {
    printError(
        QStringLiteral("%1 could not be started: %2").arg(QDir::toNativeSeparators(program), full.errorString()));
    return 2;
  }
  // A crashed child has no meaningful exit code, so it is reported as 1.
  return full.exitStatus() == QProcess::NormalExit ? full.exitCode() : 1;
#else
  // The byte arrays in owned must outlive argv, which only points into them; argv ends with the
  // nullptr that execv requires.
  std::vector<QByteArray> owned;
  owned.push_back(QFile::encodeName(program));
  owned.push_back(command);
  for (const QString& a : args) owned.push_back(QFile::encodeName(a));
  std::vector<char*> argv;
  for (QByteArray& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  // execv returns only when it fails, with errno giving the reason.
  printError(QStringLiteral("%1 could not be started: %2")
                 .arg(QDir::toNativeSeparators(program), QString::fromLocal8Bit(std::strerror(errno))));
  return 2;
#endif
}

}  // namespace kv::cli
