#pragma once
// The first (or every) failure of a check routine, as the windows and kolvane-cli report it.
#include <optional>

#include <QString>

namespace kv {

struct CheckFailure {
  int textIndex = -1;            // index of the message in the text table
  std::optional<qint64> number;  // the number that follows the message, when there is one
  int row = -1;                  // data row (0-based) of a table check; -1 for other checks
  int column = -1;               // column of the failing cell, when the check names one
  QString message;               // the complete text as the window shows it
};

}  // namespace kv
