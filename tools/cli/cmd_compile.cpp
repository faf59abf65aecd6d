// kolvane-cli compile PROJECT_DIR: the same compilation as the main window's Update Device,
// writing PROJECT_DIR/bin/bank1.bin and bank2.bin.
#include <QFileInfo>

#include "cli_commands.h"
#include "compiler/compile_driver.h"

namespace kv::cli {

// Exits with 2 for a wrong count of arguments, and with 1 when the path is not a folder or the
// compilation is refused; the bank files are written only through compileAndWriteBankFiles.
static int runCompile(const QStringList& args) {
  if (args.size() != 1) {
    printError(QStringLiteral("compile takes one project folder"));
    return 2;
  }
  const QString project = args[0];
  if (!QFileInfo(project).isDir()) {
    printError(QStringLiteral("%1 is not a folder").arg(project));
    return 1;
  }
  QString error;
  if (!compileAndWriteBankFiles(project, textTable(), &error)) {
    // simplified() folds the error's line breaks and repeated spaces, so it prints as one line.
    printError(error.simplified());
    return 1;
  }
  return 0;
}

// Registers the command under the name compile, with its usage text.
static Register compile{
    "compile", runCompile,
    "compile PROJECT_DIR\n"
    "  Compiles the project into PROJECT_DIR/bin/bank1.bin and bank2.bin, as the window's update does.\n"
    "  Exit 0 when written, 1 when the project cannot be compiled, 2 for a wrong call.\n",
    Needs::Nothing};

}  // namespace kv::cli
