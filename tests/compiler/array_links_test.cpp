// The frame rows the topic window shows beside each topic row agree with where the compiler puts
// the topic's bytes and with its warnings about bytes no receive row fills.
#include <gtest/gtest.h>

#include "compiler/array_links.h"
#include "compiler/project_check.h"
#include "project_fixture.h"
#include "text/texts.h"
#include "tables/frame_tables.h"
#include "tables/topic_table.h"

using namespace kv;
using namespace kv::test;

namespace {

// Receive rows of 8, 0 and 4 bytes (0-7, none, 8-11) and send rows of 2 and 6 bytes (0-1, 2-7).
void fillFrames(Table& rx, Table& tx) {
  // Receive rows of 8, 0 and 4 bytes land at bytes 0-7, nowhere, and 8-11. The send rows of 2 and
  // 6 bytes land at 0-1 and 2-7.
  const struct {
    const char* pgn;
    const char* sa;
    const char* nbyte;
    const char* mnemonic;
  } rows[] = {{"61444", "0", "8", "EEC1"}, {"65262", "0", "0", "ET1"}, {"65265", "3", "4", ""}};
  for (int r = 1; r <= 3; ++r) {
    // The byte count is the sixth cell and the mnemonic the last; the other cells are fixed.
    rx.setRowTexts(
        r, {"0", rows[r - 1].pgn, rows[r - 1].sa, "N", "0", rows[r - 1].nbyte, "N", "N", "1000", rows[r - 1].mnemonic});
  }
  tx.setRowTexts(1, {"6", "0", "65280", "7", "2", "N", "N", "N", "", "out1"});
  tx.setRowTexts(2, {"6", "0", "65281", "7", "6", "N", "N", "N", "", ""});
}

}  // namespace

TEST(ArrayLinks, TopicRowsMeetTheFrameRowsWhoseBytesTheCompilerGivesThem) {
  Table rx(receiveLayout()), tx(sendLayout());
  fillFrames(rx, tx);
  TopicTables topics;
  // Publish: Dimension and Position; an empty Dimension reads 4 bytes, a Dimension of 0 none.
  const struct {
    const char* dimension;
    const char* position;
  } pub[] = {{"2", "6"}, {"", "8"}, {"4", "10"}, {"1", "20"}, {"0", "3"}, {"2", "1439"}, {"x", "y"}};
  for (int r = 1; r <= int(std::size(pub)); ++r)
    topics.publish.setRowTexts(r, {"t/" + QString::number(r), "N", "0", "INT", pub[r - 1].dimension,
                                   pub[r - 1].position, "", "N", "", "$VALUE$", "N", "N", "N", "", "m"});
  // Subscribe: Position and Dimension, or the template's markers (@x0.16@ = bytes 0-1... from bit 48).
  topics.subscribe.setRowTexts(1, {"s/1", "N", "0", "INT", "3", "1", "", "", "", "", "N", "$VALUE$", "m"});
  // The template marker x48.16 starts at bit 48 (byte 48/8 = 6) and spans 16 bits (2 bytes), so
  // bytes 6-7; it takes the place of the Dimension 1 and Position 0 cells.
  topics.subscribe.setRowTexts(2, {"s/2", "N", "0", "INT", "1", "0", "", "", "", "", "N", "@x48.16@", "m"});
  // Dimension 4 at Position 20 gives bytes 20-23, which no send row reads.
  topics.subscribe.setRowTexts(3, {"s/3", "N", "0", "INT", "4", "20", "", "", "", "", "N", "$VALUE$", "m"});

  ProjectFolder p;
  p.parGen({});
  writeFile(p.file("J1939_Rec_Frames.xml"), serializeReceiveFile(rx));
  writeFile(p.file("J1939_Send_Frames.xml"), serializeSendFile(tx));
  writeFile(p.file("MQTT_Set_Topic.xml"), serializeTopicFile(topics));
  const ConfigurationCompiler c = compiled(p);
  const std::vector<ProjectIssue> warnings = projectWarnings(c);
  // Looks for a compiler warning placed at the given table's row that speaks of bytes not filled,
  // or lying past or beyond the end.
  auto warned = [&](int tableText, int row) {
    for (const ProjectIssue& w : warnings)
      if (w.where == QStringLiteral("%1 row %2").arg(T(tableText)).arg(row) &&
          (w.message.contains(u"fill") || w.message.contains(u"past") || w.message.contains(u"beyond")))
        return true;
    return false;
  };

  const std::vector<FrameBytes> in = receiveFrameBytes(rx), out = sendFrameBytes(tx);
  // The receive row with 0 bytes gets no entry, leaving the rows at 0-7 and 8-11.
  ASSERT_EQ(in.size(), 2u);  // the row of no bytes fills nothing
  ASSERT_EQ(c.mqtt.Publish_Data.size(), std::size(pub));
  for (int r = 1; r <= int(std::size(pub)); ++r) {
    const TMQTT_Publish_Data& d = c.mqtt.Publish_Data[size_t(r - 1)];
    const std::optional<ByteSpan> b = publishReadBytes(topics.publish, r);
    // The window shows a byte span for a row exactly when the compiler gives that row a length,
    // and then at the same position and length.
    ASSERT_EQ(b.has_value(), d.Length > 0) << r;
    if (b) {
      EXPECT_EQ(b->begin, d.Position) << r;
      EXPECT_EQ(b->end - b->begin, d.Length) << r;
    }
    // The cell's warning flag must match whether the compiler warned about that publish row.
    EXPECT_EQ(publishSources(textTable(), topics.publish, r, in).warning, warned(733, r)) << r;
  }
  for (int r = 1; r <= 3; ++r) {
    const TMQTT_Subscribe_Data& d = c.mqtt.Subscribe_Data[size_t(r - 1)];
    const std::optional<ByteSpan> b = subscribeWrittenBytes(topics.subscribe, r);
    ASSERT_TRUE(b) << r;
    EXPECT_EQ(b->begin, d.Position) << r;
    EXPECT_EQ(b->end - b->begin, d.Length) << r;
  }

  // What the cells say.
  auto pubText = [&](int r) { return publishSources(textTable(), topics.publish, r, in).text; };
  EXPECT_EQ(pubText(1), u"PGN 61444 SA 0 EEC1");  // 6-7
  EXPECT_EQ(pubText(2), u"PGN 65265 SA 3");       // 8-11
  EXPECT_EQ(pubText(3), u"PGN 65265 SA 3");       // 10-13: partly filled
  EXPECT_TRUE(publishSources(textTable(), topics.publish, 3, in).warning);
  EXPECT_EQ(publishSources(textTable(), topics.publish, 3, in).hint,
            u"Receive row 3, bytes 8-11: PGN 65265 SA 3\nBytes 12-13 are filled by no receive row.");
  EXPECT_EQ(pubText(4), u"bytes 20-20 not filled");
  EXPECT_EQ(pubText(5), QString());                                               // no bytes
  EXPECT_EQ(pubText(6), u"bytes 1439-1440 not filled");                           // past the array's end
  EXPECT_EQ(pubText(7), u"PGN 61444 SA 0 EEC1");                                  // 4 bytes from 0
  EXPECT_EQ(publishSources(textTable(), topics.publish, 8, in).text, QString());  // not in the file
  // With no receive rows at all, even a row that is normally covered gets a warning.
  const ArrayLink wide = publishSources(textTable(), topics.publish, 1, std::vector<FrameBytes>{});
  EXPECT_TRUE(wide.warning);
  auto subText = [&](int r) { return subscribeTakers(textTable(), topics.subscribe, r, out).text; };
  // Row 1 writes bytes 1-3, which reach into send row 1 (0-1) and send row 2 (2-7), so both are
  // listed, joined by a semicolon.
  EXPECT_EQ(subText(1), u"PGN 65280 SA 7 out1; PGN 65281 SA 7");  // 1-3
  EXPECT_EQ(subscribeTakers(textTable(), topics.subscribe, 1, out).hint,
            u"Send row 1, bytes 0-1: PGN 65280 SA 7 out1\nSend row 2, bytes 2-7: PGN 65281 SA 7");
  EXPECT_EQ(subText(2), u"PGN 65281 SA 7");  // markers: 6-7
  EXPECT_EQ(subText(3), u"bytes 20-23 taken by no send row");
  // Bytes that no send row takes are described in the cell text but, unlike unfilled publish
  // bytes, are not flagged as a warning.
  EXPECT_FALSE(subscribeTakers(textTable(), topics.subscribe, 3, out).warning);
}
