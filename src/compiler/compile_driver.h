#pragma once
#include <QString>

namespace kv {

// Compiles the project in `projectPath` into the two memory images and writes bin/bank1.bin and
// bin/bank2.bin. On any error nothing is written and `error` holds the text to show.
bool compileAndWriteBankFiles(const QString& projectPath, QString* error);

}  // namespace kv
