#pragma once
#include <QString>

namespace kv {

struct Workspace;
class TextTable;

// Builds the table and applies the file of the workspace's language. Without that file the
// language becomes "English" and LANGUAGE/English.lng is applied when present. A file that exists
// but cannot be read leaves the built-in English texts in place and returns false with the reason
// (the language name is kept, so a passing lock does not lose the user's choice).
bool Load_Language(Workspace& ws, TextTable& table, QString* error = nullptr);

}  // namespace kv
