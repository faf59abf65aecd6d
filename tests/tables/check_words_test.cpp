// How a failed check is worded: every text comes from the table the caller passes, none from the
// program's table.
#include <gtest/gtest.h>

#include "params/param_checks.h"
#include "params/param_set.h"
#include "table_test_util.h"
#include "tables/frame_tables.h"
#include "text/check_words.h"
#include "text/text_ids.h"

namespace kv {
namespace {

// A failure with this as prefixText is shown as the prefix, the 1-based row and then the message;
// with -1 no row is shown, as in the first case below, whose row is 4.
constexpr int kRowPrefix = Txt::ErrorInRow_2635;
constexpr int kPgnHeader = Txt::PGN_2616;  // the PGN column's header in the receive window

// The English table with the texts these failures use replaced by others.
TextTable otherTexts() {
  TextTable t;
  t.build();
  t.set(kRowPrefix, QStringLiteral("Zeile "));
  t.set(Txt::ErrorTooManyBytesOf_2645, QStringLiteral("Zu viele Bytes, höchstens "));
  t.set(Txt::TheCellHoldsAControl, QStringLiteral(": Zelle »%1« mit Steuerzeichen %2"));
  t.set(Txt::TheFieldHoldsAControl, QStringLiteral("Feld »%1«, Zeichen %2"));
  t.set(kPgnHeader, QStringLiteral("PGN-Nummer"));
  return t;
}

// A CheckFailure carries text indices and raw arguments, so the same failure can be worded with
// either table.
CheckFailure failure(int textIndex, int prefixText, int row, std::optional<qint64> number,
                     std::vector<FailureArg> args) {
  CheckFailure f;
  f.textIndex = textIndex;
  f.prefixText = prefixText;
  f.row = row;
  f.number = number;
  f.args = std::move(args);
  return f;
}

TEST(CheckWords, EveryPartOfTheMessageComesFromTheTablePassedIn) {
  test::useEnglishTexts();
  const TextTable other = otherTexts();
  // Case 2 with other: prefix Zeile, row 2 + 1 = 3, then the message with %1 the PGN header looked
  // up in that same table and %2 the code 7; a QString argument, as in case 3, is used as it
  // stands.
  const struct {
    CheckFailure failure;
    const char* other;    // worded with `other`
    const char* english;  // worded with the program's table
  } cases[] = {
      {failure(Txt::ErrorTooManyBytesOf_2645, -1, 4, 1440, {}), "Zu viele Bytes, höchstens 1440",
       "Error!! Too many bytes of data, the max number is 1440"},
      {failure(Txt::TheCellHoldsAControl, kRowPrefix, 2, std::nullopt, {TextIndex{kPgnHeader}, qint64(7)}),
       "Zeile 3: Zelle »PGN-Nummer« mit Steuerzeichen 7",
       "Error in row 3!! The PGN cell holds a control character (code 7) that the project file cannot store; "
       "remove it"},
      {failure(Txt::TheFieldHoldsAControl, -1, -1, std::nullopt, {QStringLiteral("MQTT_Client_ID"), qint64(27)}),
       "Feld »MQTT_Client_ID«, Zeichen 27",
       "The field \"MQTT_Client_ID\" holds a control character (code 27) that ParGen.xml cannot store; remove it."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wordFailure(other, c.failure), QString::fromUtf8(c.other));
    EXPECT_EQ(wordFailure(textTable(), c.failure), QString::fromUtf8(c.english));
  }
}

TEST(CheckWords, TheChecksGiveFailuresThatAnyTableWords) {
  test::useEnglishTexts();
  const TextTable other = otherTexts();
  Table receive(receiveLayout());
  // Code 1 in the PGN cell of row 1 makes the control check the first failure, ahead of any range
  // check of the PGN.
  test::setCells(receive, 1, {{"PGN", "614\x01"}});  // the first check of a row
  const std::optional<CheckFailure> cell = firstReceiveFailure(receive);
  ASSERT_TRUE(cell);
  EXPECT_EQ(wordFailure(other, *cell), QStringLiteral("Zeile 1: Zelle »PGN-Nummer« mit Steuerzeichen 1"));

  ParamSet params;
  params.setText(pk::MQTT_Client_ID, QStringLiteral("a\x1b"));
  bool found = false;
  // The parameter checks may give other failures too, so the loop looks for the control-character
  // one, and found makes sure it was given.
  for (const CheckFailure& f : allParameterFailures(params))
    if (f.textIndex == Txt::TheFieldHoldsAControl) {
      found = true;
      EXPECT_EQ(wordFailure(other, f), QStringLiteral("Feld »MQTT_Client_ID«, Zeichen 27"));
    }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace kv
