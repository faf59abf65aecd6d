// The checks of the receive and send windows: every bound, the order, the running totals.
#include <vector>

#include <gtest/gtest.h>

#include "table_test_util.h"
#include "tables/frame_tables.h"
#include "text/check_words.h"

namespace kv {
namespace {

using test::Cells;
using test::setCells;

// One parameterized case: each entry of rows lists only the cells that differ from the valid row,
// and message is the English wording of the first failure.
struct CheckCase {
  const char* name;
  std::vector<Cells> rows;  // each over a valid row
  const char* message;      // the first failure, or "" when every check passes
};

// Gives each instance its case name as the test name, so the names must be unique and use only
// letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<CheckCase>& info) { return info.param.name; }

// ---- receive ----

const Cells kValidReceive = {{"DP", "0"},     {"PGN", "65226"},   {"SA", "3"},
                             {"TP", "N"},     {"TP_Start", "0"},  {"TP_NByte", "8"},
                             {"Delete", "N"}, {"OnRequest", "N"}, {"OnReq_Time", "1000"}};

// Row i of the list goes to table row i + 1: it is first filled with the valid row, then
// overwritten by the case's cells, so an empty Cells gives a row that passes. Rows past the list
// stay empty, and their empty PGN ends the checked rows.
Table receiveTable(const std::vector<Cells>& rows) {
  Table t(receiveLayout());
  for (size_t i = 0; i < rows.size(); ++i) {
    setCells(t, int(i) + 1, kValidReceive);
    setCells(t, int(i) + 1, rows[i]);
  }
  return t;
}

class ReceiveCheck : public ::testing::TestWithParam<CheckCase> {};

// A table that passes gives an empty string, which matches the message "" of the passing cases.
TEST_P(ReceiveCheck, FirstFailure) {
  test::useEnglishTexts();
  const Table t = receiveTable(GetParam().rows);
  const auto f = firstReceiveFailure(t);
  EXPECT_EQ(f ? wordFailure(textTable(), *f).toStdString() : std::string(), GetParam().message);
}

// A row of N Byte n captured by the transport protocol.
Cells tp(const char* start, const char* count) { return {{"TP", "Y"}, {"TP_Start", start}, {"TP_NByte", count}}; }

// Bounds the cases pin: only an empty Data Page fails; PGN takes decimal or a 0x or $ prefixed hex
// number up to 65535, but bare FFFF or blanks fail; with TP the start stays within 1785 and so
// does start plus count (1000 + 785 passes, + 786 fails); without TP both byte cells are blank or
// both set, start 0 to 7, count 1 to 8, sum at most 8; the byte total across rows may reach 1440
// and is reported before a later row's bad PGN; a ticked OnRequest accepts times 2 to 10000000,
// and only "Y" ticks.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiveCheck,
    ::testing::Values(
        CheckCase{"ValidRow", {{}}, ""},
        CheckCase{"DataPageEmpty", {{{"DP", ""}}}, "Error in row 1!! Data Page must be 0 or 1"},
        CheckCase{"DataPageAnyTextPasses", {{{"DP", "x"}}}, ""},
        CheckCase{"PgnHexLimitPasses", {{{"PGN", "0xFFFF"}}, {{"PGN", "$FFFF"}}, {{"PGN", "65535"}}}, ""},
        CheckCase{
            "PgnAboveLimit", {{}, {{"PGN", "0x10000"}}}, "Error in row 2!! PGN must be between 0x0000 and 0xFFFF"},
        CheckCase{"PgnHexWithoutPrefix", {{{"PGN", "FFFF"}}}, "Error in row 1!! PGN must be between 0x0000 and 0xFFFF"},
        CheckCase{
            "PgnBlanksDoNotEndTheTable", {{{"PGN", "  "}}}, "Error in row 1!! PGN must be between 0x0000 and 0xFFFF"},
        CheckCase{"SourceAddress", {{{"SA", "256"}}}, "Error in row 1!! Source Address must be between 0 and 255"},
        CheckCase{"OrderDataPageBeforePgn", {{{"DP", ""}, {"PGN", "-1"}}}, "Error in row 1!! Data Page must be 0 or 1"},
        CheckCase{"TpLimitPasses", {tp("1000", "785")}, ""},
        CheckCase{"TpStartAboveLimit", {tp("1786", "0")}, "Error in row 1!! Start Byte must be between 0 and 1785"},
        CheckCase{"TpSumAboveLimit",
                  {tp("1000", "786")},
                  "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785"},
        CheckCase{"TpCountNegative",
                  {tp("0", "-1")},
                  "Error in row 1!! Start Byte plus Number Bytes must be between 0 and 1785"},
        CheckCase{"SingleFrameFits", {{{"TP_Start", "2"}, {"TP_NByte", "6"}}}, ""},
        CheckCase{"SingleFrameSumAboveEight",
                  {{{"TP_Start", "2"}, {"TP_NByte", "7"}}},
                  "Error in row 1!! The Number Bytes plus Start Byte must be minor of 9"},
        CheckCase{"SingleFrameBothBlank", {{{"TP_Start", " "}, {"TP_NByte", ""}}}, ""},
        CheckCase{"SingleFrameOnlyCount",
                  {{{"TP_Start", ""}, {"TP_NByte", "4"}}},
                  "Error in row 1!! Start Byte and Number Bytes must be both compiled"},
        CheckCase{"SingleFrameOnlyStart",
                  {{{"TP_Start", "1"}, {"TP_NByte", " "}}},
                  "Error in row 1!! Start Byte and Number Bytes must be both compiled"},
        CheckCase{"SingleFrameStartAboveSeven",
                  {{{"TP_Start", "8"}, {"TP_NByte", "1"}}},
                  "Error in row 1!! The Start Byte must be between 0 and 7"},
        CheckCase{"SingleFrameStartNegative",
                  {{{"TP_Start", "-2"}, {"TP_NByte", "8"}}},
                  "Error in row 1!! The Start Byte must be between 0 and 7"},
        CheckCase{"SingleFrameCountZero",
                  {{{"TP_Start", "0"}, {"TP_NByte", "0"}}},
                  "Error in row 1!! The Number Bytes must be between 1 and 8"},
        CheckCase{"SingleFrameCountNine",
                  {{{"TP_Start", "0"}, {"TP_NByte", "9"}}},
                  "Error in row 1!! The Number Bytes must be between 1 and 8"},
        CheckCase{"TotalExactly1440", {tp("0", "1000"), tp("0", "440")}, ""},
        CheckCase{"TotalCrossesOnSecondRow",
                  {tp("0", "1000"), tp("0", "441"), {{"PGN", "bad"}}},
                  "Error!! Too many bytes of data, the max number is 1440"},
        CheckCase{"TotalOfOneTpRow", {tp("0", "1441")}, "Error!! Too many bytes of data, the max number is 1440"},
        CheckCase{"OnRequestTimeOne",
                  {{{"OnRequest", "Y"}, {"OnReq_Time", "1"}}},
                  "Error in row 1!! Time(ms) must be between 0 and 10000000"},
        CheckCase{"OnRequestTimeBounds",
                  {{{"OnRequest", "Y"}, {"OnReq_Time", "2"}}, {{"OnRequest", "Y"}, {"OnReq_Time", "10000000"}}},
                  ""},
        CheckCase{"OnRequestTimeAbove",
                  {{}, {{"OnRequest", "Y"}, {"OnReq_Time", "10000001"}}},
                  "Error in row 2!! Time(ms) must be between 0 and 10000000"},
        CheckCase{"OnRequestLowerCaseIsNotTicked", {{{"OnRequest", "y"}, {"OnReq_Time", "0"}}}, ""},
        CheckCase{"RowsAfterEmptyPgnAreNotChecked", {{}, {{"PGN", ""}}, {{"SA", "999"}}}, ""}),
    caseName);

// Single-frame rows with both byte cells blank add nothing: 200 of them plus one TP row of 1440
// still pass, and one more byte in a new row takes the total to 1441 and fails there.
TEST(ReceiveCheck, SingleFrameRowsWithoutBytesAddNothingToTheTotal) {
  test::useEnglishTexts();
  std::vector<Cells> rows(200, Cells{{"TP_Start", ""}, {"TP_NByte", ""}});
  rows.push_back(tp("0", "1440"));
  EXPECT_FALSE(firstReceiveFailure(receiveTable(rows)));
  rows.push_back({{"TP_Start", "0"}, {"TP_NByte", "1"}});
  const auto f = firstReceiveFailure(receiveTable(rows));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->row, 201);  // row 202, 0-based
  EXPECT_EQ(f->textIndex, 2645);
  // The failure's number is the limit 1440, not the total 1441 that was reached.
  EXPECT_EQ(f->number, 1440);
}

// Every failure is listed in row order, each failing check of a row separately: row 1 gives two,
// for the empty Data Page and the negative Source Address. The running total passes 1440 on row 3
// (2000 bytes) and is reported once, not again for row 4; row 5 fails on its time "x".
TEST(ReceiveCheck, EveryFailureListsEachFailingCheckAndTheTotalOnce) {
  test::useEnglishTexts();
  const Table t = receiveTable({{{"DP", ""}, {"SA", "-1"}},
                                tp("0", "1000"),
                                tp("0", "1000"),
                                tp("0", "10"),
                                {{"OnRequest", "Y"}, {"OnReq_Time", "x"}}});
  std::vector<std::pair<int, int>> got;  // (row, text)
  // Rows in failures are 0-based, so one is added to compare with table rows.
  for (const CheckFailure& f : allReceiveFailures(t)) got.emplace_back(f.row + 1, f.textIndex);
  const std::vector<std::pair<int, int>> want = {{1, 2636}, {1, 2638}, {3, 2645}, {5, 2646}};
  EXPECT_EQ(got, want);
}

// ---- send ----

const Cells kValidSend = {{"Priority", "6"}, {"DP", "0"},         {"PGN", "61444"},        {"SA", "0"},
                          {"TP_NByte", "8"}, {"On_Request", "N"}, {"On_Data_Change", "N"}, {"On_Timer", "N"},
                          {"SendTimer", ""}};

// Built like the receive table: the valid send row first, then the case's cells, on rows 1 to n.
Table sendTable(const std::vector<Cells>& rows) {
  Table t(sendLayout());
  for (size_t i = 0; i < rows.size(); ++i) {
    setCells(t, int(i) + 1, kValidSend);
    setCells(t, int(i) + 1, rows[i]);
  }
  return t;
}

class SendCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(SendCheck, FirstFailure) {
  test::useEnglishTexts();
  const auto f = firstSendFailure(sendTable(GetParam().rows));
  EXPECT_EQ(f ? wordFailure(textTable(), *f).toStdString() : std::string(), GetParam().message);
}

// Bounds the send cases pin: Priority 0 to 7, empty failing on a written row; PGN up to 0x1FFFF; a
// Source Address with trailing text fails; N Bytes from 1 to 1440 per row, and the sum of all rows
// also within 1440; with On_Timer ticked, Send Timer 1 to 65535, hex allowed, unchecked otherwise.
// A row with Priority or PGN set is written and checked, and the first row with both empty ends
// the checked rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendCheck,
    ::testing::Values(
        CheckCase{"ValidRow", {{}}, ""}, CheckCase{"PrioritySeven", {{{"Priority", "7"}}}, ""},
        CheckCase{"PriorityEight", {{{"Priority", "8"}}}, "Error in row 1!! Priority must be between 0 and 7"},
        CheckCase{
            "PriorityEmptyWithPgn", {{}, {{"Priority", ""}}}, "Error in row 2!! Priority must be between 0 and 7"},
        CheckCase{"DataPageEmpty", {{{"DP", ""}}}, "Error in row 1!! Data Page must be 0 or 1"},
        CheckCase{"PgnLimit", {{{"PGN", "0x1FFFF"}}}, ""},
        CheckCase{"PgnAboveLimit", {{{"PGN", "0x20000"}}}, "Error in row 1!! PGN must be between 0x00000 and 0x1FFFF"},
        CheckCase{"SourceAddress", {{{"SA", "1x"}}}, "Error in row 1!! Source Address must be between 0 and 255"},
        CheckCase{"CountZero", {{{"TP_NByte", "0"}}}, "Error in row 1!! Num Byte must be between 0 and 1440"},
        CheckCase{"CountAbove", {{{"TP_NByte", "1441"}}}, "Error in row 1!! Num Byte must be between 0 and 1440"},
        CheckCase{"OneRowOf1440", {{{"TP_NByte", "1440"}}}, ""},
        CheckCase{"TwoRowsOf1000",
                  {{{"TP_NByte", "1000"}}, {{"TP_NByte", "1000"}}},
                  "Error!! Too many bytes of data, the max number is 1440"},
        CheckCase{"TimerZero",
                  {{{"On_Timer", "Y"}, {"SendTimer", "0"}}},
                  "Error in row 1!! Send Timer must be between 1 and 65535 ms"},
        CheckCase{"TimerAbove",
                  {{{"On_Timer", "Y"}, {"SendTimer", "65536"}}},
                  "Error in row 1!! Send Timer must be between 1 and 65535 ms"},
        CheckCase{
            "TimerBounds", {{{"On_Timer", "Y"}, {"SendTimer", "1"}}, {{"On_Timer", "Y"}, {"SendTimer", "0xFFFF"}}}, ""},
        CheckCase{"TimerNotTickedIsNotChecked", {{{"On_Timer", "N"}, {"SendTimer", "0"}}}, ""},
        // A row that is written is checked: a Priority with an empty PGN does not slip through.
        CheckCase{"PriorityWithEmptyPgnIsChecked",
                  {{}, {}, {}, {}, {{"Priority", "3"}, {"PGN", ""}}, {}, {}},
                  "Error in row 5!! PGN must be between 0x00000 and 0x1FFFF"},
        CheckCase{"RowsAfterAnEmptyRowAreNotChecked", {{}, {{"Priority", ""}, {"PGN", ""}}, {{"SA", "999"}}}, ""}),
    caseName);

// The checks and the writer agree on how many rows there are: row 3 has both Priority and PGN
// empty, so rows 1 and 2 count and row 4 is left out, until row 3 gets a Priority and rows 1 to 4
// count.
TEST(SendCheck, CheckedAndWrittenRowsAgreeOnceTheChecksPass) {
  Table t = sendTable({{}, {}, {{"Priority", ""}, {"PGN", ""}}, {}});
  EXPECT_EQ(sendCheckedRows(t), 2);
  EXPECT_EQ(sendWrittenRows(t), 2);
  t.setCell(3, snd::Priority, QStringLiteral("1"));  // Priority alone: written, so checked
  EXPECT_EQ(sendWrittenRows(t), 4);
  EXPECT_EQ(sendCheckedRows(t), 4);
}

}  // namespace
}  // namespace kv
