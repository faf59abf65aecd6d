/*
 * Picks a text's encoding in a fixed order: a byte-order mark first, then a strict UTF-8 attempt,
 * then Latin-1 or Windows-1252 byte by byte.
 */
#include "common/text_decode.h"

#include <QStringDecoder>

namespace kv {

namespace {

// Windows-1252 code points of the bytes 0x80 to 0x9F (undefined bytes keep their Latin-1 value).
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QString decodeText(const QByteArray& bytes, SingleByteFallback fallback) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  if (bytes.startsWith("\xFF\xFE")) return QStringDecoder(QStringConverter::Utf16LE).decode(bytes.mid(2));
  if (bytes.startsWith("\xFE\xFF")) return QStringDecoder(QStringConverter::Utf16BE).decode(bytes.mid(2));
  // Stateless makes an incomplete sequence at the end an error instead of state kept for more
  // input, so a truncated UTF-8 text falls to the single-byte path.
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  if (fallback == SingleByteFallback::Latin1) return QString::fromLatin1(bytes);
  // The failed UTF-8 result is dropped. Each byte becomes exactly one character, so the length is
  // known in advance.
  text.clear();
  text.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // Only bytes 0x80 to 0x9F differ from Latin-1; for example, byte 0x93 reads kCp1252High[0x13].
    text.append(QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b)));
  }
  return text;
}

}  // namespace kv
