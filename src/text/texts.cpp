/*
 * Holds the program's text table and reads and writes language files. The table starts as
 * kTextCount single blanks, which the built-in English texts then overwrite. applyLanguageText
 * replaces entries from "STR<n> = text" lines, and writeLanguageText writes every entry in that
 * same form, wrapping texts in pilcrows where needed so that reading them back gives the same
 * text. The table that textTable() returns fills itself on its first read.
 */
#include "text/texts.h"

#include <QFile>
#include <QDir>

#include "common/text_decode.h"
#include "common/whole_file.h"
#include "text/texts_data.h"

namespace kv {

namespace {

// Marks the ends of a guarded text, so its leading or trailing blanks survive the trimming that
// every line goes through.
const QChar kPilcrow(0x00B6);

// Every code unit up to 0x20 counts as blank: space, tab, CR, LF and the other C0 controls.
bool isBlankOrControl(QChar c) { return c.unicode() <= 0x20; }

QString trimControls(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && isBlankOrControl(s[b])) ++b;
  while (e > b && isBlankOrControl(s[e - 1])) --e;
  return s.mid(b, e - b).toString();
}

// Decimal only, with an optional sign; anything else is not an index.
bool parseDecimal(const QString& s, int* out) {
  if (s.isEmpty()) return false;
  qsizetype i = 0;
  bool neg = false;
  if (s[0] == u'+' || s[0] == u'-') {
    neg = s[0] == u'-';
    i = 1;
  }
  // A lone sign is not a number.
  if (i == s.size()) return false;
  qint64 v = 0;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
    // Refuses once the magnitude passes 2147483647, so the cast below cannot overflow;
    // "-2147483648" is refused too.
    if (v > 0x7FFFFFFF) return false;
  }
  *out = int(neg ? -v : v);
  return true;
}

}  // namespace

void TextTable::build() { fillEnglish(); }

void TextTable::fillEnglish() const {
  // Indices with no built-in text keep the single blank.
  entries_.assign(kTextCount, QStringLiteral(" "));
  for (int i = 0; i < kBuiltInTextCount; ++i)
    entries_[size_t(kBuiltInTexts[i].index)] = QString::fromUtf8(kBuiltInTexts[i].text);
}

const QString& TextTable::at(int index) const {
  static const QString empty;
  if (index < 0 || index >= size()) return empty;
  return entries_[size_t(index)];
}

void TextTable::set(int index, const QString& text) {
  if (index >= 0 && index < size()) entries_[size_t(index)] = text;
}

// The English texts are built on first read, so that a command that never words a message (a
// compile that succeeds) does not build them.
TextTable& textTable() {
  // Initialised once, on first use; the entries themselves stay empty until the first size() or
  // at() call.
  static TextTable table = [] {
    TextTable t;
    t.buildOnFirstRead();
    return t;
  }();
  return table;
}

void Build_Text_Table() { textTable().build(); }

QString decodeLanguageText(const QByteArray& bytes) { return decodeText(bytes, SingleByteFallback::Windows1252); }

void applyLanguageText(TextTable& table, const QString& content, int limit) {
  const QChar* p = content.constData();
  const qsizetype n = content.size();
  qsizetype start = 0;
  // The test uses "<=" so that a last line without a line break is still read; empty content gives
  // one empty line and then the loop stops.
  while (start <= n) {
    qsizetype end = start;
    while (end < n && p[end] != u'\r' && p[end] != u'\n') ++end;
    const QString line = trimControls(QStringView(p + start, end - start));
    // Next line: CR LF, LF or CR.
    start = end + 1;
    // A CR directly followed by LF is one break, not an empty line between two.
    if (end < n && p[end] == u'\r' && end + 1 < n && p[end + 1] == u'\n') ++start;

    if (!line.startsWith(QLatin1String("STR"))) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    // The index stands from the 4th character up to two characters before the "=": the one
    // character just before the "=" is dropped.
    const qsizetype len = eq - 4;
    int index = 0;
    // For "STR12 = Save", eq is 6 and len 2, so "12" is parsed; a sign is allowed, and a negative
    // result is skipped below.
    if (len <= 0 || !parseDecimal(trimControls(QStringView(line).mid(3, len)), &index)) continue;
    if (index < 0 || index >= limit) continue;

    QString text = trimControls(QStringView(line).mid(eq + 1));
    // A line with nothing after "=" leaves the entry as it was.
    if (text.isEmpty()) continue;
    const qsizetype comment = text.indexOf(QLatin1String("/#/"));
    if (comment >= 0) text = trimControls(QStringView(text).left(comment));
    // "¶ Save ¶" loses its first pilcrow and is cut at the second, giving " Save " with its blanks
    // kept.
    if (!text.isEmpty() && text[0] == kPilcrow) text.remove(0, 1);
    const qsizetype pil = text.indexOf(kPilcrow);
    if (pil >= 0) text.truncate(pil);
    table.set(index, text);
  }
}

bool Read_Language_File(TextTable& table, const QString& path, QString* error, int limit) {
  const WholeFile file = readWholeFile(path);
  if (!file) {
    if (error)
      *error = QStringLiteral("Cannot read the language file %1: %2").arg(QDir::toNativeSeparators(path), file.reason);
    return false;
  }
  applyLanguageText(table, decodeLanguageText(file.bytes), limit);
  return true;
}

QByteArray writeLanguageText(const TextTable& table) {
  QString out;
  out.reserve(table.size() * 40);
  for (int i = 0; i < table.size(); ++i) {
    const QString& t = table.at(i);
    // Guarding an empty text writes "¶¶", which reads back as empty; a text starting with a
    // pilcrow is guarded so its own pilcrow is not removed on reading.
    const bool guard =
        t.isEmpty() || isBlankOrControl(t.front()) || isBlankOrControl(t.back()) || t.front() == kPilcrow;
    out += QStringLiteral("STR%1 = ").arg(i);
    if (guard) out += kPilcrow;
    out += t;
    if (guard) out += kPilcrow;
    out += QLatin1String("\r\n");
  }
  // Prefixes the UTF-8 byte-order mark, which decodeLanguageText recognises.
  return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

}  // namespace kv
