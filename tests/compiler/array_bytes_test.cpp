// The array bytes the frame windows show for each row agree with where the compiler puts the row.
#include <gtest/gtest.h>

#include "project_fixture.h"
#include "tables/frame_tables.h"
#include "tables/layouts.h"

using namespace kv;
using namespace kv::test;

namespace {

struct Row {
  const char* pgn;
  const char* nbyte;
};

// "first-last" as two numbers; an empty text is a row of no bytes.
std::pair<int, int> range(const QString& text) {
  if (text.isEmpty()) return {-1, -1};
  const QStringList parts = text.split(u'-');
  return {parts[0].toInt(), parts[1].toInt()};
}

}  // namespace

TEST(ArrayBytes, ReceiveAndSendRowsShowTheCompiledOffsets) {
  // Empty and non-numeric counts take 8 bytes, a count of 0 none; the row after the first empty
  // PGN (or Priority) is not written and shows nothing.
  const Row rows[] = {{"61444", "8"}, {"65226", ""},   {"65262", "3"}, {"65263", "0"},
                      {"65265", "x"}, {"65270", "20"}, {"", "4"},      {"65271", "4"}};
  Table rx(receiveLayout()), tx(sendLayout());
  for (int r = 1; r <= int(std::size(rows)); ++r) {
    const Row& row = rows[r - 1];
    rx.setCell(r, rec::DP, "0");
    rx.setCell(r, rec::PGN, QString::fromLatin1(row.pgn));
    rx.setCell(r, rec::SA, "0");
    rx.setCell(r, rec::TP_NByte, QString::fromLatin1(row.nbyte));
    tx.setCell(r, snd::Priority, *row.pgn ? QStringLiteral("6") : QString());
    tx.setCell(r, snd::DP, "0");
    tx.setCell(r, snd::PGN, QString::fromLatin1(row.pgn));
    tx.setCell(r, snd::SA, "0");
    tx.setCell(r, snd::TP_NByte, QString::fromLatin1(row.nbyte));
  }
  ProjectFolder p;
  p.parGen({});
  writeFile(p.file("J1939_Rec_Frames.xml"), serializeReceiveFile(rx));
  writeFile(p.file("J1939_Send_Frames.xml"), serializeSendFile(tx));
  const ConfigurationCompiler c = compiled(p);
  ASSERT_EQ(receiveActiveRows(rx), 6);
  ASSERT_EQ(sendWrittenRows(tx), 6);

  const char* shown[] = {"0-7", "8-15", "16-18", "", "19-26", "27-46"};
  for (int r = 1; r <= 6; ++r) {
    EXPECT_EQ(receiveInputBytes(rx, r), QLatin1String(shown[r - 1])) << r;
    EXPECT_EQ(sendOutputBytes(tx, r), QLatin1String(shown[r - 1])) << r;
    const auto [first, last] = range(receiveInputBytes(rx, r));
    if (first < 0) {
      EXPECT_EQ(c.frames.rx[size_t(r - 1)].TP_NByte, 0) << r;
      continue;
    }
    EXPECT_EQ(c.frames.rx[size_t(r - 1)].Data_Offset, first) << r;
    EXPECT_EQ(c.frames.rx[size_t(r - 1)].TP_NByte, last - first + 1) << r;
    EXPECT_EQ(c.frames.tx[size_t(r - 1)].Data_Offset, first) << r;
    EXPECT_EQ(c.frames.tx[size_t(r - 1)].TP_NByte, last - first + 1) << r;
  }
  for (int r : {7, 8, 0, 513}) {
    EXPECT_EQ(receiveInputBytes(rx, r), QString()) << r;
    EXPECT_EQ(sendOutputBytes(tx, r), QString()) << r;
  }
}
