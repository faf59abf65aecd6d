#pragma once
// The first (or every) failure of a check routine, as the windows and kolvane-cli report it. A
// check names its message by text index and gives the values that go into it; wordFailure
// (text/check_words.h) words it with a text table.
#include <optional>
#include <variant>
#include <vector>

#include <QString>

namespace kv {

// A text of the text table, named by its index, as a value of a message.
struct TextIndex {
  int index = -1;
};
// A value for the message's next "%n": a text of the table, a text as it stands, or a number.
using FailureArg = std::variant<TextIndex, QString, qint64>;

struct CheckFailure {
  int textIndex = -1;            // index of the message in the text table
  std::optional<qint64> number;  // the number that follows the message, when there is one
  int row = -1;                  // data row (0-based) of a table check; -1 for other checks
  int column = -1;               // column of the failing cell, when the check names one
  int prefixText = -1;           // the window's row prefix, which the row number (from 1) follows
  std::vector<FailureArg> args;  // the values of the message's %1, %2 ..., in order
};

}  // namespace kv
