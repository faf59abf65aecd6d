// The built-in list of well-known parameter groups and the hints made from it.
#include <QFile>
#include <gtest/gtest.h>

#include <set>

#include "tables/pgn_names.h"

namespace kv {
namespace {

TEST(PgnNames, TheShippedListReadsWholeWithoutRepeatsOrOverlaps) {
  QFile file(QStringLiteral(KOLVANE_SOURCE_DIR "/src/tables/pgn_names.tsv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<PgnName> parsed;
  int bad = 0;
  EXPECT_TRUE(parsePgnList(file.readAll(), &parsed, &bad)) << "line " << bad;
  // The program carries the same list.
  ASSERT_EQ(builtInPgnList().size(), parsed.size());
  EXPECT_GT(parsed.size(), 100u);
  std::set<uint32_t> seen;
  for (const PgnName& p : parsed)
    for (uint32_t g = p.first; g <= p.last; ++g) EXPECT_TRUE(seen.insert(g).second) << g << " twice";
}

TEST(PgnNames, AFaultyLineIsNamed) {
  std::vector<PgnName> out;
  int bad = 0;
  for (const char* text :
       {"# c\n\n61444\tEEC1\n", "# c\n\nx\tA\tB\n", "# c\n\n9-1\tA\tB\n", "1\tA\tB\n# c\n300000\tA\tB"}) {
    bad = 0;
    EXPECT_FALSE(parsePgnList(text, &out, &bad)) << text;
    EXPECT_EQ(bad, 3) << text;
  }
  EXPECT_TRUE(
      parsePgnList("# c\r\n61444\tEEC1\tElectronic Engine Controller 1\r\n65280-65535\tPropB\tP\r\n", &out, &bad));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].first, 65280u);
  EXPECT_EQ(out[1].last, 65535u);
  EXPECT_EQ(out[0].name, u"Electronic Engine Controller 1");
}

TEST(PgnNames, HintsOfPgnCells) {
  const struct {
    const char* pgn;
    const char* dp;
    const char* hint;
  } cases[] = {
      {"61444", "0", "EEC1: Electronic Engine Controller 1"},
      {"$F004", "0", "EEC1: Electronic Engine Controller 1"},  // the hexadecimal form of 61444
      {" 65262", "", "ET1: Engine Temperature 1"},
      {"65265", "0", "CCVS: Cruise Control/Vehicle Speed"},
      {"65226", "0", "DM1: Active Diagnostic Trouble Codes"},
      {"60159", "0", "RQST: Request"},  // PDU1: 59904 to address 255
      {"0", "0", "TSC1: Torque/Speed Control 1"},
      {"65300", "0", "PropB: Proprietary B"},     // inside the range
      {"61184", "1", "PropA2: Proprietary A2"},   // data page 1
      {"126720", "0", "PropA2: Proprietary A2"},  // the data page in the PGN itself
      {"61444", "1", ""},                         // no such group on page 1
      {"65000", "0", ""},                         // unknown
      {"", "0", ""},
      {"EEC1", "0", ""},
      {"-1", "0", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pgnHint(QString::fromLatin1(c.pgn), QString::fromLatin1(c.dp)), QString::fromLatin1(c.hint)) << c.pgn;
}

}  // namespace
}  // namespace kv
