// kolvane-cli: the configurator's work without windows.
//   kolvane-cli texts [FILE]     the built-in English texts as a complete language file
#include <cstdio>
#include <cstring>

#include <memory>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>

#include "cli_commands.h"
#include "shell/texts.h"

static int usage() {
  std::fputs(
      "usage: kolvane-cli <command> [arguments]\n"
      "commands:\n"
      "  texts [FILE]                  write the English text table as a language file\n"
      "                                (to FILE, or to standard output)\n"
      "  compile PROJECT_DIR           compile a project into PROJECT_DIR/bin/bank1.bin and bank2.bin\n"
      "  check PROJECT_DIR [--strict]  run every check of the windows and the compiler on the project;\n"
      "                                list all failures, then the warnings (--strict: warnings fail too)\n"
      "  inspect BANK1 [BANK2] [--json] [--show-secrets]\n"
      "                                decode and check the bank files\n"
      "  broker-test PROJECT_DIR [--timeout SECONDS] [--json] [--topic TOPIC] [--send-will]\n"
      "                                connect to the project's MQTT broker and report each stage\n"
      "  map PROJECT_DIR [--svg FILE] [--json]\n"
      "                                how the bytes flow through the input and output arrays: as text,\n"
      "                                as JSON, or drawn into an SVG picture\n",
      stderr);
  return 2;
}

int main(int argc, char** argv) {
  // The map draws its picture with the window's painter, which needs the GUI part of Qt; it runs
  // without a screen.
  const bool drawing = argc > 1 && std::strcmp(argv[1], "map") == 0;
  if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::unique_ptr<QCoreApplication> application;
  if (drawing)
    application = std::make_unique<QGuiApplication>(argc, argv);
  else
    application = std::make_unique<QCoreApplication>(argc, argv);
  QCoreApplication& app = *application;
  // Messages come from the built-in English text table.
  kv::Build_Text_Table();
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) return usage();
  const QString cmd = args[0];
  const QStringList rest = args.mid(1);
  for (const kv::cli::Command& c : kv::cli::commands())
    if (cmd == QLatin1String(c.name)) return c.run(rest);
  std::fprintf(stderr, "error: unknown command '%s'\n", cmd.toLocal8Bit().constData());
  return usage();
}
