/*
 * Byte-level text helpers for the compile steps: checking UTF-8 before it goes into the MQTT area,
 * dropping line breaks, trimming blanks and comparing case-insensitively with an upper-case word.
 * Each one first scans for bytes of 0x80 and above, uses a plain byte loop when there are none,
 * and decodes through Qt only otherwise.
 */
#include "compiler/compile_text.h"

#include <QStringDecoder>

namespace kv::compile {

QByteArray areaText(std::string_view utf8) {
  bool ascii = true;
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return QByteArray(utf8.data(), qsizetype(utf8.size()));
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = decoder.decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
  // Valid UTF-8 keeps its own bytes. Only invalid input is re-encoded from the decoded text, in
  // which each bad sequence became a replacement character.
  if (!decoder.hasError()) return QByteArray(utf8.data(), qsizetype(utf8.size()));
  return s.toUtf8();
}

QByteArray areaTextRef(std::string_view utf8) {
  const qsizetype n = qsizetype(utf8.size());
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x80) {
      QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      QString s = decoder.decode(QByteArrayView(utf8.data(), n));
      if (decoder.hasError()) return s.toUtf8();
      break;
    }
  // Reached for ASCII and for valid UTF-8. fromRawData copies nothing, so the result is valid only
  // while `utf8`'s storage lives.
  return QByteArray::fromRawData(utf8.data(), n);
}

QByteArray withoutLineBreaks(const QByteArray& text) {
  // Without CR or LF the input is returned as it is, with no new buffer built.
  if (!text.contains('\r') && !text.contains('\n')) return text;
  QByteArray out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out.append(c);
  return out;
}

std::string_view trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
  return s.substr(b, e - b);
}

bool upperEquals(std::string_view text, std::string_view word) {
  bool ascii = true;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  // Text with non-ASCII bytes is decoded and upper-cased by Qt, and `word` is read as Latin-1 for
  // the comparison.
  if (!ascii) return qstr(text).toUpper() == QLatin1String(word.data(), qsizetype(word.size()));
  // On the ASCII path the lengths must match and only a to z are folded, so "y" matches "Y".
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}

}  // namespace kv::compile
