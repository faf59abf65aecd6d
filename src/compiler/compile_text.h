#pragma once
// Text helpers shared by the compile steps. Values come from the project files as UTF-8.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <QByteArray>
#include <QString>
#include "common/flat_xml.h"
#include "common/intreader.h"

namespace kv::compile {

// A value as UTF-8 for the MQTT area: the text itself, or, when it is not valid UTF-8, the text
// decoded with replacement characters.
QByteArray areaText(std::string_view utf8);
// The same without a copy where the text is valid UTF-8: the result then refers to `utf8`, which
// must outlive it.
QByteArray areaTextRef(std::string_view utf8);

// Removes every CR and LF.
QByteArray withoutLineBreaks(const QByteArray& text);

// Without the characters up to and including the blank at both ends (blanks, tabs, line breaks
// and other control characters).
std::string_view trimmed(std::string_view s);

// The text converted to upper case equals `word` (an upper-case ASCII word).
bool upperEquals(std::string_view text, std::string_view word);

// The attributes of one row that a step reads, gathered in one pass over the row (the first
// attribute of a name counts, as with a lookup by name). `names` lists them, best in the order
// the files hold them: the search for each attribute starts after the previous match. get(i) is
// the value of names[i], or nothing when the row lacks it.
template <size_t N>
class RowAttributes {
 public:
  RowAttributes(xml::FlatNode row, const std::array<std::string_view, N>& names) {
    // Attributes the step does not read are mostly told apart by their first letter.
    uint64_t firstLetters[4] = {0, 0, 0, 0};
    for (std::string_view n : names) firstLetters[uint8_t(n[0]) >> 6] |= uint64_t(1) << (uint8_t(n[0]) & 63);
    size_t next = 0;
    for (const xml::FlatXml::Attribute *a = row.attributesBegin(), *end = row.attributesEnd(); a != end; ++a) {
      const std::string_view name = a->name;
      if (!(firstLetters[uint8_t(name[0]) >> 6] & (uint64_t(1) << (uint8_t(name[0]) & 63)))) continue;
      for (size_t k = 0; k < N; ++k) {
        const size_t i = next + k < N ? next + k : next + k - N;
        if (!values_[i] && sameName(name, names[i])) {
          values_[i] = a->value;
          next = i + 1 < N ? i + 1 : 0;
          break;
        }
      }
    }
  }
  std::optional<std::string_view> get(size_t i) const { return values_[i]; }

 private:
  // Names are short: compared in place rather than through a call of memcmp.
  static bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
      if (a[k] != b[k]) return false;
    return true;
  }
  std::array<std::optional<std::string_view>, N> values_{};
};

// The number in `text`, or `fallback` when it is missing or not a number.
inline int32_t numberOr(std::optional<std::string_view> text, int32_t fallback) {
  if (!text) return fallback;
  return readIntOr(*text, fallback);
}

inline QString qstr(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace kv::compile
