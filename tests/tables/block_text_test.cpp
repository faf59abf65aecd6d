// The spreadsheet clipboard text of a block of cells.
#include <gtest/gtest.h>

#include "tables/block_text.h"

namespace kv {
namespace {

TEST(BlockText, CellsWithTabsQuotesAndLineBreaksComeBackWhole) {
  const CellBlock block = {
      {QStringLiteral("a,b"), QStringLiteral("say \"hi\""), QString()},
      {QStringLiteral("{\r\n\"v\":$VALUE$\r\n}"), QStringLiteral("x\ty"), QStringLiteral("Zürich °C")},
      {QStringLiteral("\"quoted\""), QStringLiteral("end"), QStringLiteral("Y")}};
  const QString text = blockToText(block);
  // Cells holding a tab or line break are quoted with inner quotes doubled; say "hi" stays bare
  // because its quotes are not at the start, and the empty cell leaves nothing between its tabs.
  EXPECT_TRUE(text.startsWith(QStringLiteral("a,b\tsay \"hi\"\t\r\n\"{\r\n\"\"v\"\":$VALUE$\r\n}\"\t\"x\ty\"\t")));
  // A cell starting with a quote is quoted too, so "quoted" gets three quotes on each side; the
  // last row also ends in CR LF.
  EXPECT_TRUE(text.endsWith(QStringLiteral("\"\"\"quoted\"\"\"\tend\tY\r\n")));
  EXPECT_EQ(blockFromText(text), block);
}

TEST(BlockText, ReadsWhatSpreadsheetsAndEditorsPutOnTheClipboard) {
  struct Case {
    const char* name;
    QString text;
    CellBlock block;
  };
  // LF, CR and CR LF each end a row, a final break adds no row, a trailing tab adds an empty cell,
  // and a quote that never closes stays in the text.
  const Case cases[] = {
      {"one value, no line break", QStringLiteral("61444"), {{QStringLiteral("61444")}}},
      {"one value and a line break", QStringLiteral("61444\n"), {{QStringLiteral("61444")}}},
      {"LF rows", QStringLiteral("1\t2\n3\t4\n"), {{"1", "2"}, {"3", "4"}}},
      {"CR rows, no final break", QStringLiteral("1\r2"), {{"1"}, {"2"}}},
      {"empty cells and an empty row", QStringLiteral("\t\r\n\r\nx\t"), {{"", ""}, {""}, {"x", ""}}},
      {"a quote inside a cell is kept", QStringLiteral("5\" pipe\tb"), {{"5\" pipe", "b"}}},
      {"an unclosed quote is taken as it stands", QStringLiteral("\"abc\tdef"), {{"\"abc", "def"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(blockFromText(c.text), c.block) << c.name;
  // Empty text gives no rows, while an empty line gives one row with one empty cell.
  EXPECT_TRUE(blockFromText(QString()).isEmpty());
}

}  // namespace
}  // namespace kv
