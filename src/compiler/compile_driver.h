#pragma once
#include <QString>

#include "text/texts.h"

namespace kv {

// Compiles the project in `projectPath` into the two memory images and writes bin/bank1.bin and
// bin/bank2.bin. On any error nothing is written and `error` holds the text to show, worded from
// `texts` where the compiler words it.
bool compileAndWriteBankFiles(const QString& projectPath, const TextTable& texts, QString* error);

}  // namespace kv
