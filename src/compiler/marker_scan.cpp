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

int32_t numberOrZero(QStringView s) { return readIntOr(trimmedView(s).toString(), 0); }

}  // namespace

std::optional<MarkerSpan> scanMarkers(const QByteArray& templateUtf8) {
  if (!templateUtf8.contains('@')) return std::nullopt;
  // The scan counts UTF-16 code units, as the rest of the program's text handling does.
  const QString t = QString::fromUtf8(templateUtf8);
  const qsizetype first = t.indexOf(u'@');
  QStringView r = QStringView(t).mid(first + 1);
  if (!r.contains(u'@')) return std::nullopt;

  bool any = false;
  int32_t smallestStart = 0, largestEnd = 0;
  while (!r.isEmpty()) {
    // The body runs from the second character up to just before the first "@"; a marker that is
    // not closed by an "@" has no body.
    const qsizetype at = r.indexOf(u'@');
    const QStringView body = at >= 1 ? r.mid(1, at - 1) : QStringView();
    int32_t start = 0, width = 0;
    const qsizetype dot = body.indexOf(u'.');
    if (dot >= 0) {
      start = numberOrZero(body.left(dot));
      width = numberOrZero(body.mid(dot + 1));
    } else {
      width = numberOrZero(body);
    }
    if (width > 0) {
      const int32_t end = int32_t(uint32_t(start) + uint32_t(width));
      if (!any || start < smallestStart) smallestStart = start;
      if (!any || end > largestEnd) largestEnd = end;
      any = true;
    }
    // Drop up to and including the first "@", then up to and including the next one if any.
    if (at < 0) break;
    r = r.mid(at + 1);
    const qsizetype next = r.indexOf(u'@');
    r = next >= 0 ? r.mid(next + 1) : QStringView();
  }
  if (!any) return std::nullopt;
  const int32_t firstByte = smallestStart / 8;
  const int32_t lastByte = largestEnd / 8;
  return MarkerSpan{uint32_t(firstByte), uint32_t(lastByte) - uint32_t(firstByte) + 1u};
}

}  // namespace kv
