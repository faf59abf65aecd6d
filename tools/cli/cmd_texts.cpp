/*
 * Writes a freshly built TextTable as a language file, to standard output when no argument is
 * given or through writeFileAtomic to the one file named; more than one argument exits with 2.
 */
#include <cstdio>

#include <QFile>

#include "cli_commands.h"
#include "common/atomicfile.h"
#include "text/texts.h"

namespace kv::cli {

static int runTexts(const QStringList& args) {
  if (args.size() > 1) {
    printError(QStringLiteral("texts takes at most one file name"));
    return 2;
  }
  TextTable table;
  table.build();
  const QByteArray data = writeLanguageText(table);
  if (args.isEmpty()) {
    std::fwrite(data.constData(), 1, size_t(data.size()), stdout);
    // A failed flush of standard output turns into exit code 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  QString error;
  if (!writeFileAtomic(args[0], data, &error)) {
    printError(error);
    return 1;
  }
  return 0;
}

static Register texts{
    "texts", runTexts,
    "texts [FILE]\n"
    "  Writes the built-in English texts as a complete language file, to FILE or to standard output.\n"};

}  // namespace kv::cli
