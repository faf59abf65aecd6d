#include "compiler/marker_scan.h"

#include <QString>

#include "common/intreader.h"

namespace kv {

namespace {

// Without the characters up to and including the blank at both ends.
QStringView trimmedView(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 0x20) ++b;
  while (e > b && s[e - 1].unicode() <= 0x20) --e;
  return s.mid(b, e - b);
}

}  // namespace

namespace {

// The scan over any sequence of code units (bytes of an ASCII template, or UTF-16 units).
template <typename View>
std::optional<MarkerSpan> scan(View t, int32_t (*number)(View)) {
  const auto first = t.indexOf('@');
  if (first < 0) return std::nullopt;
  View r = t.sliced(first + 1);
  if (r.indexOf('@') < 0) return std::nullopt;

  bool any = false;
  int32_t smallestStart = 0, largestEnd = 0;
  while (!r.isEmpty()) {
    // The body runs from the second character up to just before the first "@"; a marker that is
    // not closed by an "@" has no body.
    const auto at = r.indexOf('@');
    const View body = at >= 1 ? r.sliced(1, at - 1) : View();
    int32_t start = 0, width = 0;
    const auto dot = body.indexOf('.');
    if (dot >= 0) {
      start = number(body.first(dot));
      width = number(body.sliced(dot + 1));
    } else {
      width = number(body);
    }
    if (width > 0) {
      const int32_t end = int32_t(uint32_t(start) + uint32_t(width));
      if (!any || start < smallestStart) smallestStart = start;
      if (!any || end > largestEnd) largestEnd = end;
      any = true;
    }
    // Drop up to and including the first "@", then up to and including the next one if any.
    if (at < 0) break;
    r = r.sliced(at + 1);
    const auto next = r.indexOf('@');
    r = next >= 0 ? r.sliced(next + 1) : View();
  }
  if (!any) return std::nullopt;
  const int32_t firstByte = smallestStart / 8;
  const int32_t lastByte = largestEnd / 8;
  return MarkerSpan{uint32_t(firstByte), uint32_t(lastByte) - uint32_t(firstByte) + 1u};
}

// Surrounding blanks (up to and including the blank) do not count; anything else that is not a
// number gives 0.
int32_t utf16Number(QStringView s) { return readIntOr(trimmedView(s).toString(), 0); }
int32_t asciiNumber(QByteArrayView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && uint8_t(s[b]) <= 0x20) ++b;
  while (e > b && uint8_t(s[e - 1]) <= 0x20) --e;
  return readIntOr(std::string_view(s.data() + b, size_t(e - b)), 0);
}

}  // namespace

std::optional<MarkerSpan> scanMarkers(const QByteArray& templateUtf8) {
  if (!templateUtf8.contains('@')) return std::nullopt;
  // The scan counts UTF-16 code units, as the rest of the program's text handling does; for an
  // ASCII template those are its bytes.
  bool ascii = true;
  for (char c : templateUtf8)
    if (uint8_t(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return scan<QByteArrayView>(QByteArrayView(templateUtf8), asciiNumber);
  const QString t = QString::fromUtf8(templateUtf8);
  return scan<QStringView>(QStringView(t), utf16Number);
}

}  // namespace kv
