// Tables as CSV: the round trip and what an unreadable CSV file is told.
#include <gtest/gtest.h>

#include "text/texts.h"
#include "tables/frame_tables.h"
#include "tables/table_csv.h"
#include "tables/topic_table.h"

namespace kv {
namespace {

// The topic holds a comma, the template holds CR LF and quotes, and the mnemonic holds an accented
// letter. Each of these must survive tableToCsv and then tableFromCsv unchanged.
TEST(TableCsv, TopicsWithCommasQuotesLineBreaksAndAccentsComeBackWhole) {
  if (textTable().size() == 0) textTable().build();
  TopicTables t;
  const QStringList row1 = {"plant/a,b", "Y", "1", "Float", "2",
                            "0",         "",  "N", "",      "{\r\n\"t\":\"$VALUE$\"\r\n}",
                            "N",         "N", "Y", "1000",  "Température"};
  const QStringList row2 = {"say \"hi\"", "N", "0", "Int", "1", "4", "", "N", "", "$VALUE$", "Y", "N", "N", "", "m"};
  t.publish.setRowTexts(1, row1);
  t.publish.setRowTexts(2, row2);
  const QByteArray csv = tableToCsv(t.publish, t.publishRows());
  // The header lists the attribute names in column order and lines end in CR LF. Only fields with
  // a comma, quote or line break are quoted, and quotes inside them are doubled.
  EXPECT_TRUE(
      csv.startsWith("Topic,Retained,QoS,DataType,Dimension,Position,IPAddress,FormatHex,InputTemplate,"
                     "Template,OnChange,OnCMD,OnTimer,Time,Mnemonic\r\n\"plant/a,b\",Y,1,"));
  EXPECT_TRUE(csv.contains(",\"{\r\n\"\"t\"\":\"\"$VALUE$\"\"\r\n}\","));
  EXPECT_TRUE(csv.endsWith("\"say \"\"hi\"\"\",N,0,Int,1,4,,N,,$VALUE$,Y,N,N,,m\r\n"));

  // Row 7 is filled before the import. Matching serialized files afterwards prove the import
  // clears rows that the CSV does not supply.
  TopicTables back;
  back.publish.setCell(7, pub::Topic, QStringLiteral("emptied by the import"));
  QString error;
  ASSERT_TRUE(tableFromCsv(csv, back.publish, textTable(), &error)) << error.toStdString();
  EXPECT_EQ(serializeTopicFile(back), serializeTopicFile(t));
  EXPECT_EQ(tableToCsv(back.publish, back.publishRows()), csv);
}

TEST(TableCsv, ColumnsInAnyOrderAndMissingOnesTakeTheirLoadDefaults) {
  Table t(receiveLayout());
  QString error;
  // The input starts with a UTF-8 byte order mark, uses bare LF line ends, has no final line end,
  // and lists only three columns.
  ASSERT_TRUE(tableFromCsv("\xEF\xBB\xBFPGN,DP,SA\n61444,0,3\n65262,1,0", t, textTable(), &error))
      << error.toStdString();
  // DP comes first in the table although it is second in the CSV, so columns are matched by header
  // name. Columns absent from the CSV take their load defaults, such as "N" and "1000".
  EXPECT_EQ(t.rowTexts(1), QStringList({"0", "61444", "3", "N", "", "", "N", "N", "1000", ""}));
  EXPECT_EQ(t.cell(2, rec::DP), u"1");
  EXPECT_EQ(receiveActiveRows(t), 2);
}

TEST(TableCsv, AFileThatCannotBeReadLeavesTheTableAsItWas) {
  if (textTable().size() == 0) textTable().build();
  struct Case {
    QByteArray csv;
    QString error;
  };
  // A header plus 513 data rows, one more than the 512 reported in the expected message.
  QByteArray tooMany = "PGN\r\n";
  for (int i = 0; i < 513; ++i) tooMany += "1\r\n";
  const Case cases[] = {
      {"", T(1272)},
      {"PGN,Colour\r\n1,red\r\n", T(1273).arg("Colour")},
      {"PGN,PGN\r\n1,2\r\n", T(1273).arg("PGN")},
      {"PGN,SA\r\n1,2,3\r\n", T(1275).arg(2).arg(3).arg(2)},
      {"PGN,Mnemonic\r\n1,\"open\r\n", T(1271)},
      {tooMany, T(1274).arg(513).arg(512)},
  };
  // Every case sets row 1 to "keep" first. The failed import must return the expected text and
  // leave that cell untouched, so nothing is written unless the whole file is read.
  for (const Case& c : cases) {
    Table t(receiveLayout());
    t.setCell(1, rec::PGN, QStringLiteral("keep"));
    QString error;
    EXPECT_FALSE(tableFromCsv(c.csv, t, textTable(), &error)) << c.csv.left(40).toStdString();
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(t.cell(1, rec::PGN), u"keep");
  }
}

}  // namespace
}  // namespace kv
