/*
 * Checks that readInt gives the same result for the same text whether it is passed as a
 * std::string_view or as a QString. The table covers the hex prefixes 0x, 0X, $, x and X, and
 * shows that a leading 0 is still decimal, so "031" is 31. A sign comes before any prefix, and
 * leading blanks are allowed but trailing ones are not. Values outside the int32 range are refused
 * rather than wrapped, so "$80000000" gives nothing.
 */
#include "common/intreader.h"

#include <gtest/gtest.h>

using kv::readInt;

struct IntCase {
  const char* text;
  std::optional<int32_t> value;
};

class IntReader : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntReader, ReadsAsTheProgramDoes) {
  const IntCase& c = GetParam();
  EXPECT_EQ(readInt(std::string_view(c.text)), c.value) << "text: '" << c.text << "'";
  EXPECT_EQ(readInt(QString::fromUtf8(c.text)), c.value) << "text: '" << c.text << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntReader,
    ::testing::Values(IntCase{"31", 31}, IntCase{"0x1F", 31}, IntCase{"0X1f", 31}, IntCase{"$1F", 31},
                      IntCase{"x1F", 31}, IntCase{"X1F", 31}, IntCase{"031", 31}, IntCase{"  7", 7}, IntCase{"-5", -5},
                      IntCase{"+5", 5}, IntCase{"-$10", -16}, IntCase{"2147483647", 2147483647},
                      IntCase{"-2147483648", INT32_MIN}, IntCase{"$7FFFFFFF", 2147483647},
                      // Not numbers.
                      IntCase{"", std::nullopt}, IntCase{" ", std::nullopt}, IntCase{"7 ", std::nullopt},
                      IntCase{"0x", std::nullopt}, IntCase{"$", std::nullopt}, IntCase{"-", std::nullopt},
                      IntCase{"2147483648", std::nullopt}, IntCase{"$80000000", std::nullopt},
                      IntCase{"$FFFFFFFF", std::nullopt}, IntCase{"1.5", std::nullopt}, IntCase{"12a", std::nullopt},
                      IntCase{"--1", std::nullopt}, IntCase{"0x-1", std::nullopt}, IntCase{"$$1", std::nullopt}));

// Only ASCII digits count; other Unicode digits give no number.
TEST(IntReaderText, NonAsciiDigitsAreNotNumbers) {
  EXPECT_EQ(readInt(QStringLiteral("\u0661\u0662")), std::nullopt);  // Arabic-Indic digits
  EXPECT_EQ(readInt(QStringLiteral("\uFF11")), std::nullopt);        // full-width 1
}
