#pragma once
// Text helpers shared by the compile steps. Values come from pugixml as UTF-8.
#include <cstdint>
#include <optional>
#include <string_view>

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

#include "common/intreader.h"

namespace kv::compile {

// A value as UTF-8 for the MQTT area: the text itself, or, when it is not valid UTF-8, the text
// decoded with replacement characters.
QByteArray areaText(std::string_view utf8);

// Removes every CR and LF.
QByteArray withoutLineBreaks(const QByteArray& text);

// Without the characters up to and including the blank at both ends (blanks, tabs, line breaks
// and other control characters).
std::string_view trimmed(std::string_view s);

// The text converted to upper case equals `word` (an upper-case ASCII word).
bool upperEquals(std::string_view text, std::string_view word);

// An attribute's value, or nothing when the attribute is missing.
inline std::optional<std::string_view> attr(pugi::xml_node row, const char* name) {
  pugi::xml_attribute a = row.attribute(name);
  if (!a) return std::nullopt;
  return std::string_view(a.value());
}

// The number in `text`, or `fallback` when it is missing or not a number.
inline int32_t numberOr(std::optional<std::string_view> text, int32_t fallback) {
  if (!text) return fallback;
  return readIntOr(*text, fallback);
}

inline QString qstr(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace kv::compile
