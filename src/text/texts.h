#pragma once
// The text table: every text a window shows is taken from here by its fixed index. The table is
// built from the built-in English texts and may be translated by a language file. Code names an
// index by its id, Txt::<name> of text/text_ids.h, generated from the name column of
// src/text/texts/*.tsv.
#include <vector>

#include <QByteArray>
#include <QString>

namespace kv {

constexpr int kTextCount = 5300;
// A language file may replace entries below this limit only; the rest always stay English.
constexpr int Language_Limit = 5100;

class TextTable {
 public:
  TextTable() = default;
  // Empties the table and fills it with the 5300 built-in English texts.
  void build();
  // Makes the table fill itself as build() does the first time it is read while empty (the
  // program's table: a command that never words a message does not build the texts).
  void buildOnFirstRead() { buildOnFirstRead_ = true; }
  int size() const {
    fillWhenFirstRead();
    return int(entries_.size());
  }
  // The text at `index`; an index outside the table gives an empty text.
  const QString& at(int index) const;
  void set(int index, const QString& text);

 private:
  void fillEnglish() const;
  void fillWhenFirstRead() const {
    if (buildOnFirstRead_ && entries_.empty()) fillEnglish();
  }

  mutable std::vector<QString> entries_;  // filled on first read when buildOnFirstRead is set
  bool buildOnFirstRead_ = false;
};

// The program's one table (English until a language file is applied). Only src/app/main.cpp and
// kolvane-cli reach it by this name: windows are given the table they read, and core routines
// that word messages take it from their callers; scripts/check_floors.sh keeps it so.
TextTable& textTable();
// Shorthand for code below the windows: the text at `index` of the program's table.
inline const QString& T(int index) { return textTable().at(index); }

void Build_Text_Table();

// Decodes a language file's bytes: a byte-order mark names UTF-8 or UTF-16; without one the bytes
// are read as UTF-8 when they are valid UTF-8, otherwise as Windows-1252.
QString decodeLanguageText(const QByteArray& bytes);
// Applies the lines of a language file (already decoded) to `table`; indices at or above
// `limit` are ignored.
void applyLanguageText(TextTable& table, const QString& content, int limit = Language_Limit);
// Reads the file at `path` and applies it to `table`. A file that cannot be read leaves the
// table unchanged and returns false with the system's reason in `error`.
bool Read_Language_File(TextTable& table, const QString& path, QString* error, int limit = Language_Limit);

// Writes `table` as a complete language file: one line "STR<n> = <text>" per entry, texts that
// begin or end with a blank between pilcrows. UTF-8 with a byte-order mark.
QByteArray writeLanguageText(const TextTable& table);

}  // namespace kv
