// kolvane-cli: the configurator's work without windows. Every command registers itself with its
// usage text (cli_commands.h); `kolvane-cli --help` lists them, `help COMMAND` or
// `COMMAND --help` prints one.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QCoreApplication>
#ifdef KOLVANE_CLI_FULL
#include <QGuiApplication>
#endif
#include <QFile>

#include "cli_commands.h"
#include "text/texts.h"
#include "shell/version_check.h"

namespace {

void print(FILE* to, const QString& text) {
  const QByteArray b = text.toUtf8();
  std::fwrite(b.constData(), 1, size_t(b.size()), to);
}

QString overview() {
  QString text = QStringLiteral(
      "usage: kolvane-cli COMMAND [ARGUMENTS]\n"
      "       kolvane-cli help COMMAND | COMMAND --help    the usage of one command\n"
      "       kolvane-cli --version\n"
      "commands:\n");
  std::vector<const kv::cli::Command*> sorted;
  for (const kv::cli::Command& c : kv::cli::commands()) sorted.push_back(&c);
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return std::strcmp(a->name, b->name) < 0; });
  for (const kv::cli::Command* c : sorted)
    text += QStringLiteral("  ") + QString::fromUtf8(c->usage).section(u'\n', 0, 0) + u'\n';
  return text;
}

const kv::cli::Command* find(const QString& name) {
  for (const kv::cli::Command& c : kv::cli::commands())
    if (name == QLatin1String(c.name)) return &c;
  return nullptr;
}

int unknown(const QString& name) {
  kv::cli::printError(QStringLiteral("unknown command '%1' (kolvane-cli --help lists the commands)").arg(name));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // A command reads its files, builds images and exits: memory freed is soon needed again, so it
  // stays with the process instead of going back to the system and faulting in again.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
#ifndef Q_OS_WIN
  // A command that only reads and writes files runs without the application object, which it
  // does not use: it starts sooner. (Windows passes the arguments in UTF-16: there the
  // application object reads them.)
  if (argc > 1) {
    const kv::cli::Command* c = find(QString::fromLocal8Bit(argv[1]));
    if (c && c->needs == kv::cli::Needs::Nothing) {
      QStringList rest;
      for (int i = 2; i < argc; ++i) rest << QString::fromLocal8Bit(argv[i]);
      if (!rest.contains(QLatin1String("--help")) && !rest.contains(QLatin1String("-h"))) return c->run(rest);
    }
  }
#endif
  std::unique_ptr<QCoreApplication> application;
#ifdef KOLVANE_CLI_FULL
  // The map draws its picture with the window's painter, which needs the GUI part of Qt; it runs
  // without a screen.
  const bool drawing = argc > 1 && std::strcmp(argv[1], "map") == 0;
  if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (drawing) application = std::make_unique<QGuiApplication>(argc, argv);
#endif
  if (!application) application = std::make_unique<QCoreApplication>(argc, argv);
  QCoreApplication& app = *application;
  // Messages come from the built-in English text table, built when the first one is worded.
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) {
    kv::cli::printError(QStringLiteral("no command given (kolvane-cli --help lists the commands)"));
    return 2;
  }
  const QString cmd = args[0];
  const QStringList rest = args.mid(1);
  if (cmd == QLatin1String("--help") || cmd == QLatin1String("-h") ||
      (cmd == QLatin1String("help") && rest.isEmpty())) {
    print(stdout, overview());
    return 0;
  }
  if (cmd == QLatin1String("--version") || cmd == QLatin1String("-v")) {
    print(stdout, QStringLiteral("kolvane-cli %1\n").arg(kv::SW_Version));
    return 0;
  }
  if (cmd == QLatin1String("help")) {
    const kv::cli::Command* c = find(rest[0]);
    if (!c) return unknown(rest[0]);
    print(stdout, QStringLiteral("usage: kolvane-cli ") + QString::fromUtf8(c->usage));
    return 0;
  }
  const kv::cli::Command* c = find(cmd);
  if (!c) return unknown(cmd);
  if (rest.contains(QLatin1String("--help")) || rest.contains(QLatin1String("-h"))) {
    print(stdout, QStringLiteral("usage: kolvane-cli ") + QString::fromUtf8(c->usage));
    return 0;
  }
  return c->run(rest);
}
