#include "common/intreader.h"

namespace kv {

std::optional<int32_t> readInt(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < n && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < n && (s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  }
  if (i == n) return std::nullopt;  // nothing, or a sign or prefix alone
  // Magnitude limit: 2^31 for a negative value, 2^31 - 1 otherwise.
  const uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
  uint64_t value = 0;
  for (; i < n; ++i) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    value = value * base + d;
    if (value > limit) return std::nullopt;
  }
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(value)) : static_cast<int32_t>(value);
}

std::optional<int32_t> readInt(const QString& text) {
  // Non-ASCII characters can never be part of a number; map them to a character that fails.
  // Numbers are short: the usual text is copied on the stack, without an allocation.
  char small[32];
  QByteArray large;
  char* ascii = small;
  if (text.size() > qsizetype(sizeof small)) {
    large.resize(text.size());
    ascii = large.data();
  }
  qsizetype n = 0;
  for (QChar c : text) ascii[n++] = c.unicode() < 128 ? char(c.unicode()) : '\x7f';
  return readInt(std::string_view(ascii, size_t(n)));
}

}  // namespace kv
