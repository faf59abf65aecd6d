#pragma once
// The failures of the table windows' checks: the window's row prefix, the row number and the
// message, joined without separators when worded (text/check_words.h); a limit at the end of a
// message follows it in decimal.
#include <optional>

#include <string_view>

#include "common/check_failure.h"
#include "common/intreader.h"
#include "common/xml.h"
#include "text/text_ids.h"
#include "tables/table.h"

namespace kv {

inline CheckFailure rowFailure(int prefixText, int row, int column, int textIndex,
                               std::optional<qint64> number = std::nullopt) {
  CheckFailure f;
  f.textIndex = textIndex;
  f.number = number;
  f.row = row - 1;
  f.column = column;
  f.prefixText = prefixText;
  return f;
}

// The message of a table's byte total, shown without the row prefix; `row` is where the total
// went over.
inline CheckFailure totalFailure(int row, int column, int textIndex, qint64 number) {
  CheckFailure f;
  f.textIndex = textIndex;
  f.number = number;
  f.row = row - 1;
  f.column = column;
  return f;
}

// A cell read as a number the way every check reads it; -1 when it is not a number.
inline qint64 cellNumber(const QString& text) {
  char ascii[24];  // longer texts are never numbers of 32 bits, but let the reader say so
  if (text.size() > qsizetype(sizeof ascii)) return readIntOr(text, -1);
  qsizetype n = 0;
  for (QChar c : text) ascii[n++] = c.unicode() < 128 ? char(c.unicode()) : '\x7f';
  return readIntOr(std::string_view(ascii, size_t(n)), -1);
}

// True when the text, without surrounding blanks, is `word` in any case.
inline bool isWord(const QString& text, QLatin1StringView word) {
  return QStringView(text).trimmed().compare(word, Qt::CaseInsensitive) == 0;
}

// A row failure for a cell holding such a character: text 1163 names the column (by its header)
// and the code.
inline std::optional<CheckFailure> unstorableCell(const Table& t, int prefixText, int row) {
  for (int c = 1; c < t.columnCount(); ++c)
    if (auto ch = xml::unstorableCharacter(t.cell(row, c))) {
      CheckFailure f = rowFailure(prefixText, row, c, Txt::TheCellHoldsAControl);
      f.args = {TextIndex{t.layout().column(c).headerText}, qint64(*ch)};
      return f;
    }
  return std::nullopt;
}

// Collects failures: in first-failure mode it stops the walk at the first one.
struct FailureSink {
  bool firstOnly;
  std::vector<CheckFailure> found;
  // The cells hold what a well-formed file held, unedited: none can hold a character that XML
  // cannot store, so the walk need not look for one.
  bool cellsFromWellFormedFile = false;
  // Records `f`; returns true when the walk must stop.
  bool add(CheckFailure f) {
    found.push_back(std::move(f));
    return firstOnly;
  }
};

// The failure for row `row` of the first cell holding such a character, unless the sink says
// that none can.
inline std::optional<CheckFailure> unstorableCell(const Table& t, int prefixText, int row, const FailureSink& sink) {
  if (sink.cellsFromWellFormedFile) return std::nullopt;
  return unstorableCell(t, prefixText, row);
}

}  // namespace kv
