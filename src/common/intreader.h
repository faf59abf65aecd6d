#pragma once
// The one integer reader of the program. Every numeric check and every conversion of a cell,
// an element text or a setting goes through it, so that "31", "0x1F" and "$1F" mean the same
// everywhere.
//
// Accepted: leading blanks (not trailing ones), an optional sign, then either decimal digits or
// hexadecimal digits after one of the prefixes "$", "0x", "0X", "x", "X". Only ASCII digits count;
// leading zeros stay decimal ("031" is 31). The value must fit a signed 32-bit integer, so
// "$80000000" is not a number. Anything else (an empty text, a prefix alone) is not a number.
#include <cstdint>
#include <optional>
#include <string_view>

#include <QString>

namespace kv {

std::optional<int32_t> readInt(std::string_view text);
std::optional<int32_t> readInt(const QString& text);

// The value, or `fallback` when the text is not a number.
inline int32_t readIntOr(std::string_view text, int32_t fallback) {
  auto v = readInt(text);
  return v ? *v : fallback;
}
inline int32_t readIntOr(const QString& text, int32_t fallback) {
  auto v = readInt(text);
  return v ? *v : fallback;
}

}  // namespace kv
