/*
 * Checks that the project folder exists, compiles it with ConfigurationCompiler and, only when
 * compilation succeeds, writes the two bank images through Write_Bank_Files.
 */
#include "compiler/compile_driver.h"

#include <QDir>
#include <QFileInfo>

#include "compiler/compiler.h"

namespace kv {

bool compileAndWriteBankFiles(const QString& projectPath, const TextTable& texts, QString* error) {
  if (projectPath.isEmpty() || !QFileInfo(projectPath).isDir()) {
    if (error)
      *error = projectPath.isEmpty()
                   ? QStringLiteral("No project is open.")
                   : QStringLiteral("The project folder %1 does not exist.").arg(QDir::toNativeSeparators(projectPath));
    return false;
  }
  ConfigurationCompiler compiler(ProjectFiles::inFolder(projectPath), texts);
  // A failed compilation returns here, before anything is written.
  if (!compiler.Compile_Project(error)) return false;
  return Write_Bank_Files(projectPath, compiler.bank1(), compiler.bank2(), error);
}

}  // namespace kv
