// The J1939 receive and send files into the frame tables and their counters.
#include <gtest/gtest.h>

#include "project_fixture.h"

using namespace kv;
using namespace kv::test;

namespace {

// Table 0 is the receive table and table 1 the send table; a record's offset is table x
// kFrameTableSize + index x kFrameRecordSize.
QByteArray record(const QByteArray& bank2, int table, int index) {
  return bank2.mid(table * kFrameTableSize + index * kFrameRecordSize, kFrameRecordSize);
}

}  // namespace

TEST(CompileFrames, ReceiveIdentifiers) {
  struct Case {
    Attrs row;
    bool peerToPeer;
    uint32_t id;
  };
  // The identifier is (DP << 24) + (PGN << 8) + SA, with SA left out in peer-to-peer mode.
  // Example: 0x00FECA03 from 0, 65226 (0xFECA) and 3. In the last row (-1 << 8) + 256 wraps to 0,
  // leaving only 2 << 24.
  const Case cases[] = {
      {{{"DP", "0"}, {"PGN", "65226"}, {"SA", "3"}}, false, 0x00FECA03},
      {{{"DP", "0"}, {"PGN", "65226"}, {"SA", "3"}}, true, 0x00FECA00},
      {{{"DP", "1"}, {"PGN", "$FEF1"}, {"SA", "0x21"}}, false, 0x01FEF121},
      {{{"PGN", "x"}, {"SA", "7"}}, false, 0x00000007},                  // missing or bad numbers give 0
      {{{"DP", "2"}, {"PGN", "-1"}, {"SA", "256"}}, false, 0x02000000},  // no masking: values carry
  };
  for (const Case& c : cases) {
    ProjectFolder p;
    p.parGen({{"J1939_PEER_TO_PEER", c.peerToPeer ? "1" : "0"}});
    p.receive({c.row});
    // Each case is built in its own project, so the frame under test is always rx[0].
    EXPECT_EQ(compiled(p).frames.rx[0].ID, c.id) << std::hex << c.id;
  }
}

TEST(CompileFrames, ReceiveRecords) {
  ProjectFolder p;
  p.parGen({{"J1939_TIMEOUT", "5"}});
  p.receive({{{"DP", "0"},
              {"PGN", "65226"},
              {"SA", "3"},
              {"TP", "N"},
              {"TP_Start", "2"},
              {"TP_NByte", "8"},
              {"Delete", "Y"},
              {"OnRequest", "y"},
              {"OnReq_Time", "1000"},
              {"Mnemonic", "m"}},
             {{"TP", "Y"}, {"TP_NByte", "20"}, {"Delete", "y"}, {"OnRequest", "N"}},
             {{"TP", "y"}, {"TP_Start", "x"}}});
  const ConfigurationCompiler c = compiled(p);
  const QByteArray b2 = c.bank2();
  // Record 0 in little-endian: identifier 0x00FECA03, timeout 0x1388 = 5000 from J1939_TIMEOUT 5,
  // data offset 0, TP_Start 2, byte count 8 and OnReq_Time 1000 (E8030000).
  EXPECT_EQ(record(b2, 0, 0), hex("03CAFE00 00000000 88130000 0000 0200 0800 0000 E8030000 00000000 0000 80 00"));
  // Data offsets run on by each row's byte count: 0, then 8, then 8 + 20 = 28 (0x1C).
  EXPECT_EQ(record(b2, 0, 1), hex("00000000 00000000 00000000 0800 0000 1400 0000 00000000 00000000 0100 00 00"));
  EXPECT_EQ(record(b2, 0, 2), hex("00000000 00000000 00000000 1C00 0000 0800 0000 00000000 00000000 0000 00 00"));
  // Record 3 gets no row and keeps the pattern of an unused record.
  EXPECT_EQ(record(b2, 0, 3), hex("FFFFFFFF FFFFFFFF FFFFFFFF 0000 0000 0000 0000 FFFFFFFF 00000000 0000 00 00"));
  const QByteArray b1 = c.bank1();
  // 36 = 8 + 20 + 8; the third row has no TP_NByte and counts 8.
  EXPECT_EQ(le(b1, pb::Rx_Data_Size), 36u);
  EXPECT_EQ(le(b1, pb::Rx_Frame_Count), 3u);
  EXPECT_EQ(le(b1, pb::Tx_Data_Size), 0u);
  EXPECT_EQ(le(b1, pb::Tx_Frame_Count), 0u);
}

// Byte counts are stored in 16 bits, and the running offset grows by the stored value, not by the
// number written in the file.
TEST(CompileFrames, ReceiveOffsetsGrowByTheStoredByteCount) {
  ProjectFolder p;
  p.receive({{{"TP_NByte", "-1"}}, {{"TP_NByte", "65537"}}, {}});
  const ConfigurationCompiler c = compiled(p);
  // -1 is stored as 0xFFFF and 65537 as 1, so the offsets go 0, 0xFFFF, then 0xFFFF + 1 = 0x10000,
  // whose low 16 bits are 0.
  EXPECT_EQ(c.frames.rx[0].TP_NByte, 0xFFFF);
  EXPECT_EQ(c.frames.rx[1].Data_Offset, 0xFFFF);
  EXPECT_EQ(c.frames.rx[1].TP_NByte, 1);
  EXPECT_EQ(c.frames.rx[2].Data_Offset, 0);  // 65536, low 16 bits
  // The total is kept wider than 16 bits: 65535 + 1 + 8 = 65544.
  EXPECT_EQ(le(c.bank1(), pb::Rx_Data_Size), 65536u + 8u);
}

TEST(CompileFrames, SendIdentifiers) {
  struct Case {
    Attrs row;
    uint32_t id;
  };
  // The send identifier adds Priority << 26. 6 << 26 = 0x18000000, and with 0xF004 << 8 this gives
  // 0x18F00400. In the third row 0x1FFFF << 8 reaches into the DP bit: 0x0C000000 + 0x01FFFF00 +
  // 0xFF = 0x0DFFFFFF.
  const Case cases[] = {
      {{{"Priority", "6"}, {"DP", "0"}, {"PGN", "61444"}, {"SA", "0"}}, 0x18F00400},
      {{{"Priority", ""}, {"DP", "1"}, {"PGN", "0"}, {"SA", "5"}}, 0x01000005},
      {{{"Priority", "3"}, {"DP", "0"}, {"PGN", "$1FFFF"}, {"SA", "255"}}, 0x0DFFFFFF},
      {{{"Priority", "x"}, {"DP", "y"}, {"PGN", "z"}, {"SA", "w"}}, 0},
      {{}, 0},
  };
  for (const Case& c : cases) {
    ProjectFolder p;
    p.parGen({{"J1939_PEER_TO_PEER", "1"}});  // plays no part in send identifiers
    p.send({c.row});
    EXPECT_EQ(compiled(p).frames.tx[0].ID, c.id) << std::hex << c.id;
  }
}

TEST(CompileFrames, SendRecords) {
  ProjectFolder p;
  p.send({{{"Priority", "6"},
           {"DP", "0"},
           {"PGN", "61444"},
           {"SA", "0"},
           {"TP_NByte", "8"},
           {"On_Request", "y"},
           {"On_Data_Change", "Y"},
           {"On_Timer", "y"},
           {"SendTimer", "100"},
           {"Mnemonic", "m"}},
          {{"TP_NByte", "9"}, {"On_Timer", "N"}, {"SendTimer", "100"}},
          {{"On_Timer", "Y"}, {"SendTimer", "x"}},
          {{"TP_NByte", "-3"}}});
  // Records 0 to 3 are compared whole, below, against the expected bytes.
  const ConfigurationCompiler c = compiled(p);
  const QByteArray b2 = c.bank2();
  // Timeout and OnReq_Time keep FF FF FF FF in used send records.
  EXPECT_EQ(record(b2, 1, 0), hex("0004F018 64000000 FFFFFFFF 0000 0000 0800 0000 FFFFFFFF 00000000 0000 71 00"));
  EXPECT_EQ(record(b2, 1, 1), hex("00000000 00000000 FFFFFFFF 0800 0000 0900 0000 FFFFFFFF 00000000 0100 01 00"));
  EXPECT_EQ(record(b2, 1, 2), hex("00000000 00000000 FFFFFFFF 1100 0000 0800 0000 FFFFFFFF 00000000 0000 11 00"));
  // -3 is stored as FDFF, and the offsets run 0, 8, 17 (0x11) and 25 (0x19).
  EXPECT_EQ(record(b2, 1, 3), hex("00000000 00000000 FFFFFFFF 1900 0000 FDFF 0000 FFFFFFFF 00000000 0000 01 00"));
  // The running offset grows by the number read, negative ones included.
  EXPECT_EQ(le(c.bank1(), pb::Tx_Data_Size), 8u + 9u + 8u - 3u);
  EXPECT_EQ(le(c.bank1(), pb::Tx_Frame_Count), 4u);
  // Record 0 and record 511 of the receive table compare equal, since nothing was written there.
  EXPECT_EQ(record(b2, 0, 0), record(b2, 0, 511));  // receive table untouched
}

TEST(CompileFrames, TableSizeAndMalformedFiles) {
  // 512 rows fill a table exactly and still compile.
  std::vector<Attrs> rows(512, Attrs{{"PGN", "1"}});
  {
    ProjectFolder p;
    p.receive(rows);
    p.send(rows);
    EXPECT_EQ(le(compiled(p).bank1(), pb::Tx_Frame_Count), 512u);
  }
  // Now 513 rows, one more than a table holds.
  rows.push_back({{"PGN", "1"}});
  for (const char* file : {"J1939_Rec_Frames.xml", "J1939_Send_Frames.xml"}) {
    ProjectFolder p;
    // The root element is named Frames, so only the row count can cause the refusal.
    p.frames(file, "Frames", rows);
    ConfigurationCompiler c = p.compiler();
    QString error;
    EXPECT_FALSE(c.Compile_Project(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("513 rows"))) << error.toStdString();
  }
  for (const char* file : {"J1939_Rec_Frames.xml", "J1939_Send_Frames.xml"}) {
    ProjectFolder p;
    // The row is never closed; the same receive root is written into the send file, and the error
    // must still name the file that was read.
    writeFile(p.file(QLatin1String(file)), "<Receive_J1939><row PGN=\"1\"></Receive_J1939>");
    ConfigurationCompiler c = p.compiler();
    QString error;
    EXPECT_FALSE(c.Compile_Project(&error));
    EXPECT_TRUE(error.contains(QLatin1String(file))) << error.toStdString();
  }
}
