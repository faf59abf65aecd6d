// Row operations and the copy buffer.
#include <functional>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "table_test_util.h"
#include "tables/layouts.h"

namespace kv {
namespace {

using test::setCells;

// Every cell of every row holds "r:c", so a move shows where each row went.
void fillAll(Table& t) {
  // Rows count from 1 and data columns run from 1 to columnCount() - 1, so each data cell gets a
  // "row:column" text and none is written past the last data column.
  for (int r = 1; r <= t.rowCount(); ++r)
    for (int c = 1; c < t.columnCount(); ++c) t.setCell(r, c, QStringLiteral("%1:%2").arg(r).arg(c));
}

// One parameterised case: an operation on a full receive table, and a map from each row to the row
// whose texts it must then hold. The name becomes the test name through the instantiation's name
// generator.
struct ShiftCase {
  const char* name;
  std::function<void(Table&)> op;
  // The source row whose texts row r must hold afterwards (0: empty).
  std::function<int(int r, int n)> expectedSource;
};

class RowShift : public ::testing::TestWithParam<ShiftCase> {};

// The row count is the same before and after the operation, so the table never grows. An insert
// must therefore push the old last row out, and a delete must leave the last row empty, as each
// case's expectedSource says.
TEST_P(RowShift, MovesRowsWithinTheFixedTable) {
  test::useEnglishTexts();
  Table t(receiveLayout());
  fillAll(t);
  GetParam().op(t);
  const int n = t.rowCount();
  for (int r = 1; r <= n; ++r) {
    const int src = GetParam().expectedSource(r, n);
    for (int c = 1; c < t.columnCount(); ++c) {
      // A source of 0 means every data cell of that row must be empty, not only the key cell, so a
      // partly cleared row fails here.
      const QString want = src ? QStringLiteral("%1:%2").arg(src).arg(c) : QString();
      ASSERT_EQ(t.cell(r, c), want) << "row " << r << " column " << c;
    }
  }
}

// Worked example: with Insert_Table_Row(7, t), rows 1 to 6 keep their own texts, row 7 is empty,
// and row 8 holds "7:c". Old row n is lost. With Delete_Table_Row(1, t), row r holds the texts of
// row r + 1 and row n is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowShift,
    ::testing::Values(ShiftCase{"InsertAtRow1OnFullTableLosesRowN", [](Table& t) { Insert_Table_Row(1, t); },
                                [](int r, int) { return r == 1 ? 0 : r - 1; }},
                      ShiftCase{"InsertMidTable", [](Table& t) { Insert_Table_Row(7, t); },
                                [](int r, int) { return r < 7    ? r
                                                        : r == 7 ? 0
                                                                 : r - 1; }},
                      ShiftCase{"InsertAtRowNOnlyEmptiesIt", [](Table& t) { Insert_Table_Row(t.rowCount(), t); },
                                [](int r, int n) { return r == n ? 0 : r; }},
                      ShiftCase{"DeleteRow1", [](Table& t) { Delete_Table_Row(1, t); },
                                [](int r, int n) { return r == n ? 0 : r + 1; }},
                      ShiftCase{"DeleteRowNOnlyEmptiesIt", [](Table& t) { Delete_Table_Row(t.rowCount(), t); },
                                [](int r, int n) { return r == n ? 0 : r; }},
                      ShiftCase{"RowsOutsideTheTableChangeNothing",
                                [](Table& t) {
                                  // Row 0 and rowCount() + 1 lie just outside the valid range
                                  // 1..n. The identity map checks that both calls leave every row
                                  // as it was.
                                  Delete_Table_Row(0, t);
                                  Insert_Table_Row(t.rowCount() + 1, t);
                                },
                                [](int r, int) { return r; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The publish layout has 15 data columns, hidden ones included. The buffer is primed with a single
// "stale" entry, so a size of exactly 15 shows the copy replaces the buffer rather than adding to
// it. Buffer indices are column - 1 because columns count from 1 and the list counts from 0.
TEST(CopyRow, TakesEveryDataColumnHiddenOnesIncludedInOrder) {
  Table t(publishLayout());
  setCells(t, 3, {{"Topic", "a/b"}, {"IPAddress", "10.0.0.1"}, {"InputTemplate", "in"}, {"Mnemonic", "m"}});
  Copied_Row() = QStringList{QStringLiteral("stale")};
  Copy_Table_Row(t, 3);
  ASSERT_EQ(Copied_Row().size(), 15);
  EXPECT_EQ(Copied_Row()[pub::Topic - 1], u"a/b");
  EXPECT_EQ(Copied_Row()[pub::IPAddress - 1], u"10.0.0.1");
  EXPECT_EQ(Copied_Row()[pub::InputTemplate - 1], u"in");
  EXPECT_EQ(Copied_Row()[pub::Mnemonic - 1], u"m");
}

// One paste scenario: the flag passed to Paste_Table_Row, the layout whose row fills the buffer,
// the cells of target row 4, the queued answer, and the expected outcome and message texts.
struct PasteCase {
  const char* name;
  bool flag;
  const TableLayout* copiedFrom;  // the table the buffer was filled from
  test::Cells target;             // what the target row holds before
  bool answer;                    // answer to the overwrite question
  PasteOutcome outcome;
  QStringList shown;  // texts shown, in order
};

class Paste : public ::testing::TestWithParam<PasteCase> {};

// Each case copies a row of "x" texts from a table of the case's layout, then pastes it into row 4
// of a receive table. The test checks the outcome, the messages shown, and that row 4 changes only
// when the outcome is Pasted.
TEST_P(Paste, FollowsTheFlagTheBufferAndTheRowInUse) {
  test::useEnglishTexts();
  const PasteCase& p = GetParam();
  Table source(*p.copiedFrom);
  // columnCount() - 1 texts, one for each data column, so the buffer width equals that layout's
  // data width.
  source.setRowTexts(1, QStringList(source.columnCount() - 1, QStringLiteral("x")));
  Copy_Table_Row(source, 1);

  Table t(receiveLayout());
  setCells(t, 4, p.target);
  const QStringList before = t.rowTexts(4);
  test::ScopedMessages m;
  // The answer is read only if the overwrite question is asked. Cases that expect no message still
  // queue false, so an unwanted question would show up both in the texts and as a Declined
  // outcome.
  m.messages.answers = {p.answer};
  EXPECT_EQ(Paste_Table_Row(t, 4, p.flag, m.messages, textTable()), p.outcome);
  EXPECT_EQ(m.messages.texts(), p.shown);
  EXPECT_EQ(t.rowTexts(4), p.outcome == PasteOutcome::Pasted ? Copied_Row() : before);
  // Row 5 must stay empty, which shows a paste writes exactly one row.
  EXPECT_TRUE(t.rowTexts(5).join(QString()).isEmpty());
}

const QString k1100 = QStringLiteral("Row Already used. Do you want to overwrite the values?");
const QString k1101 = QStringLiteral("Error in the Copy values!!! Copy a valid row before Paste it");
const QString k1102 = QStringLiteral("Error!!! Copy a valid row before Paste it");

// A clear flag gives NotCopied before the buffer is even looked at. A buffer from the 15-column
// publish table does not fit the receive table's width and gives WrongCopy. A row holding only
// check-box cells or only blanks does not count as in use, so it is pasted without the question.
INSTANTIATE_TEST_SUITE_P(
    Cases, Paste,
    ::testing::Values(
        PasteCase{"FlagClear", false, &receiveLayout(), {}, true, PasteOutcome::NotCopied, {k1102}},
        PasteCase{"BufferFromATableOfOtherWidth", true, &publishLayout(), {}, true, PasteOutcome::WrongCopy, {k1101}},
        PasteCase{"EmptyRowNoQuestion", true, &receiveLayout(), {}, false, PasteOutcome::Pasted, {}},
        PasteCase{"OnlyCheckBoxesNoQuestion",
                  true,
                  &receiveLayout(),
                  {{"TP", "Y"}, {"Delete", "N"}, {"OnRequest", "Y"}},
                  false,
                  PasteOutcome::Pasted,
                  {}},
        PasteCase{"OnlyBlanksNoQuestion",
                  true,
                  &receiveLayout(),
                  {{"PGN", "   "}, {"Mnemonic", " "}},
                  false,
                  PasteOutcome::Pasted,
                  {}},
        PasteCase{
            "InUseAnsweredNo", true, &receiveLayout(), {{"Mnemonic", "keep"}}, false, PasteOutcome::Declined, {k1100}},
        PasteCase{"InUseAnsweredYes", true, &receiveLayout(), {{"PGN", "1"}}, true, PasteOutcome::Pasted, {k1100}}),
    [](const auto& info) { return std::string(info.param.name); });

// With rows 1 to 5 keyed "1" and row 3 holding only blanks, false counts the blank cell as filled
// and gives 5, while true treats it as empty and stops after row 2. Emptying row 4 then ends the
// part at row 3 even when blanks are counted.
TEST(ActivePart, EndsAtTheKeyCellBlanksCountingOnlyWhereTheTableSaysSo) {
  Table t(receiveLayout());
  for (int r = 1; r <= 5; ++r) t.setCell(r, rec::PGN, QStringLiteral("1"));
  t.setCell(3, rec::PGN, QStringLiteral("  "));
  EXPECT_EQ(t.activeRows(rec::PGN, false), 5);
  EXPECT_EQ(t.activeRows(rec::PGN, true), 2);
  t.setCell(4, rec::PGN, QString());
  EXPECT_EQ(t.activeRows(rec::PGN, false), 3);
}

}  // namespace
}  // namespace kv
