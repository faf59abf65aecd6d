#include "compiler/compile_driver.h"

namespace kv {

bool compileAndWriteBankFiles(const QString&, QString* error) {
  if (error) *error = QStringLiteral("The compiler is not available in this build.");
  return false;
}

}  // namespace kv
