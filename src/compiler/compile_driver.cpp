#include "compiler/compile_driver.h"

#include "compiler/compiler.h"

namespace kv {

bool compileAndWriteBankFiles(const QString& projectPath, QString* error) {
  ConfigurationCompiler compiler(ProjectFiles::inFolder(projectPath));
  if (!compiler.Compile_Project(error)) return false;
  return Write_Bank_Files(projectPath, compiler.bank1(), compiler.bank2(), error);
}

}  // namespace kv
