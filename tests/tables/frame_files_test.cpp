// J1939_Rec_Frames.xml and J1939_Send_Frames.xml, both ways.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "table_test_util.h"
#include "common/xml.h"
#include "tables/frame_tables.h"

namespace kv {
namespace {

using test::setCells;

// Repeats one row element n times, to build file bodies with many rows.
QByteArray rows(int n, const char* row) {
  QByteArray out;
  for (int i = 0; i < n; ++i) out += row;
  return out;
}

TEST(ReceiveFile, WritesTheActiveRowsWithEveryAttributeInOrder) {
  Table t(receiveLayout());
  setCells(t, 1,
           {{"DP", "0"},
            {"PGN", "0xFECA"},
            {"SA", " 3"},
            {"TP", "Y"},
            {"TP_Start", "0"},
            {"TP_NByte", "20"},
            {"Delete", "N"},
            {"OnRequest", "Y"},
            {"OnReq_Time", "500"},
            {"Mnemonic", "DM1 <a & \"b\">"}});
  setCells(t, 2, {{"PGN", "1"}});
  setCells(t, 4, {{"PGN", "2"}});  // after the empty PGN of row 3: not saved
  // The writer puts out every column's attribute in column order, empty ones too, with no XML
  // declaration and a comment after the root; values keep leading blanks and escape &, < and " but
  // not >.
  EXPECT_EQ(serializeReceiveFile(t).toStdString(),
            "<Receive_J1939>"
            "<row DP=\"0\" PGN=\"0xFECA\" SA=\" 3\" TP=\"Y\" TP_Start=\"0\" TP_NByte=\"20\" Delete=\"N\" "
            "OnRequest=\"Y\" OnReq_Time=\"500\" Mnemonic=\"DM1 &lt;a &amp; &quot;b&quot;>\"/>"
            "<row DP=\"\" PGN=\"1\" SA=\"\" TP=\"\" TP_Start=\"\" TP_NByte=\"\" Delete=\"\" OnRequest=\"\" "
            "OnReq_Time=\"\" Mnemonic=\"\"/>"
            "</Receive_J1939><!--SW_VERSION = 1.104-->");
}

// The table files are written without building a document; the bytes must be those the XML helper
// writes for the same document, whatever the cells hold.
TEST(ReceiveFile, WritesWhatTheXmlHelperWritesForAnyText) {
  // Code points 1 to 31: tab, line feed and carriage return are storable in XML 1.0, the rest are
  // not.
  QString controls;
  for (char16_t ch = 1; ch < 32; ++ch) controls += QChar(ch);
  // Texts that stress the escaping: entity-like text, a character beyond the BMP, line breaks, a
  // lone high surrogate, an embedded NUL and the empty text.
  const QStringList texts = {controls,
                             QStringLiteral("&<>\"' amp; &amp;"),
                             QStringLiteral("°C € \U0001D11E"),
                             QStringLiteral("line\r\nnext\n"),
                             QString(QChar(0xD800)) + QStringLiteral("lone"),
                             QStringLiteral("cut") + QChar(0) + QStringLiteral("here"),
                             QString()};
  Table t(receiveLayout());
  // Each cell takes texts[(r + c) % 7], so each row holds a shifted run of the texts; cell (1,1)
  // gets texts[2].
  for (int r = 1; r <= texts.size(); ++r)
    for (int c = 1; c < t.columnCount(); ++c) t.setCell(r, c, texts[(r + c) % texts.size()]);
  // Row 8 is all x, so the active rows include one plain row after the seven mixed ones.
  for (int c = 1; c < t.columnCount(); ++c) t.setCell(texts.size() + 1, c, QStringLiteral("x"));
  // The empty text falls into the PGN column of some row, and an empty PGN would end the rows
  // written; a k in front keeps every PGN non-empty.
  for (int r = 1; r <= texts.size(); ++r) t.setCell(r, rec::PGN, u'k' + t.cell(r, rec::PGN));  // all rows saved
  const int rows = receiveActiveRows(t);
  ASSERT_EQ(rows, texts.size() + 1);

  // The same rows built as a document and written with the XML helper give the bytes the writer
  // must match.
  pugi::xml_document doc;
  pugi::xml_node root = xml::beginDocument(doc, "Receive_J1939");
  for (int r = 1; r <= rows; ++r) {
    pugi::xml_node row = root.append_child("row");
    for (int c = 1; c < t.columnCount(); ++c) xml::setAttribute(row, receiveLayout().column(c).attribute, t.cell(r, c));
  }
  const QByteArray written = serializeReceiveFile(t);
  EXPECT_EQ(written.toStdString(), xml::serialize(doc).toStdString());
  EXPECT_TRUE(written.contains("=\"\xEF\xBF\xBD\xEF\xBF\xBD")) << "U+0001, U+0002: the replacement character";
  EXPECT_TRUE(written.contains("&#09;&#10;")) << "tab and line feed as references";
  EXPECT_FALSE(written.contains("&#1;") || written.contains("&#31;"));

  test::TempDir dir;
  const QString path = dir.file("J1939_Rec_Frames.xml");
  // No error text is wanted here, so nullptr is passed.
  ASSERT_TRUE(writeReceiveFile(path, t, nullptr));
  Table back(receiveLayout());
  // Control characters other than tab and line breaks cannot be stored in XML 1.0 (the windows
  // refuse such cells at OK): should one reach the writer, it writes U+FFFD in its place, so the
  // file stays one that every reader takes, and the cell shows where something was replaced.
  const LoadReport report = readReceiveFile(path, back, textTable());
  EXPECT_TRUE(report.complete) << report.problem.toStdString();
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c < t.columnCount(); ++c) {
      const QString& text = t.cell(r, c);
      // What reloads is the text cut at its first NUL and then made storable: cut, NUL, here comes
      // back as the storable form of cut.
      const QString want = xml::storableText(text.contains(QChar(0)) ? text.left(text.indexOf(QChar(0))) : text);
      ASSERT_EQ(back.cell(r, c), want) << r << "/" << c;
    }
}

// The reader fills missing attributes by column rule: TP, Delete and OnRequest read N, OnReq_Time
// reads 1000, the others stay empty. Any element child is a row, here other, while comments are
// skipped.
TEST(ReceiveFile, MissingAttributesTakeTheirDefaultsAndRowsComeBackInOrder) {
  test::TempDir dir;
  const QString path = dir.file("J1939_Rec_Frames.xml");
  test::writeFile(path,
                  "<?xml version=\"1.0\"?><!-- by hand --><Receive_J1939>"
                  "<row DP=\"1\" PGN=\"65226\" SA=\"3\"/><!-- skipped --><other PGN=\"7\" Mnemonic=\"x\"/>"
                  "</Receive_J1939>");
  Table t(receiveLayout());
  t.setCell(5, rec::PGN, QStringLiteral("left over"));
  const LoadReport report = readReceiveFile(path, t, textTable());
  EXPECT_TRUE(report.complete) << report.problem.toStdString();
  EXPECT_EQ(t.rowTexts(1), (QStringList{"1", "65226", "3", "N", "", "", "N", "N", "1000", ""}));
  EXPECT_EQ(t.rowTexts(2), (QStringList{"", "7", "", "N", "", "", "N", "N", "1000", "x"}));
  EXPECT_EQ(t.cell(5, rec::PGN), QString());  // the table is emptied first
}

// Fills all 512 rows with texts unique to each cell and holding a non-ASCII letter, so any row
// read into the wrong place or miscoded shows.
TEST(ReceiveFile, SaveAndReloadGiveTheSameTable) {
  test::TempDir dir;
  const QString path = dir.file("J1939_Rec_Frames.xml");
  Table t(receiveLayout());
  for (int r = 1; r <= 512; ++r)
    for (int c = 1; c < t.columnCount(); ++c) t.setCell(r, c, QStringLiteral("%1 é%2").arg(r).arg(c));
  QString error;
  ASSERT_TRUE(writeReceiveFile(path, t, &error)) << error.toStdString();
  Table back(receiveLayout());
  EXPECT_TRUE(readReceiveFile(path, back, textTable()).complete);
  for (int r = 1; r <= 512; ++r) ASSERT_EQ(back.rowTexts(r), t.rowTexts(r)) << r;
}

// File a fills six rows alike; b then differs row by row, so a text repeated from the row before,
// or a cell left over from a, would show against a fresh read.
TEST(ReceiveFile, ReadingAnotherFileIntoAFilledTableGivesExactlyThatFile) {
  test::TempDir dir;
  const QString a = dir.file("a.xml"), b = dir.file("b.xml");
  test::writeFile(a, "<Receive_J1939>" + rows(6, "<row DP=\"0\" PGN=\"1\" Mnemonic=\"same\"/>") + "</Receive_J1939>");
  test::writeFile(b,
                  "<Receive_J1939><row DP=\"0\" PGN=\"1\" Mnemonic=\"same\"/>"
                  "<row DP=\"1\" PGN=\"1\" Mnemonic=\"s\xC3\xA4me\"/><row PGN=\"2\" Mnemonic=\"same\"/>"
                  "<row PGN=\"2\" TP=\"Y\"/></Receive_J1939>");
  Table t(receiveLayout());
  ASSERT_TRUE(readReceiveFile(a, t, textTable()).complete);
  ASSERT_TRUE(readReceiveFile(b, t, textTable()).complete);
  Table fresh(receiveLayout());
  ASSERT_TRUE(readReceiveFile(b, fresh, textTable()).complete);
  for (int r = 1; r <= t.rowCount(); ++r) ASSERT_EQ(t.rowTexts(r), fresh.rowTexts(r)) << r;
  // Row 2 holds the UTF-8 bytes of ä read as one character; row 4 has no Mnemonic, so it is empty
  // rather than row 3's same; row 5 is emptied although a filled it.
  EXPECT_EQ(t.cell(2, rec::Mnemonic), QStringLiteral("s\u00E4me"));
  EXPECT_EQ(t.cell(4, rec::Mnemonic), QString());
  EXPECT_EQ(t.cell(5, rec::PGN), QString());
}

// 515 rows into a 512-row table: rows 1 to 512 load, the 3 left over are counted, and the report
// is not complete.
TEST(ReceiveFile, MoreRowsThanTheTableLoadsTheFirstAndSaysSo) {
  test::useEnglishTexts();
  test::TempDir dir;
  const QString path = dir.file("J1939_Rec_Frames.xml");
  test::writeFile(path, "<Receive_J1939>" + rows(515, "<row PGN=\"1\"/>") + "</Receive_J1939>");
  Table t(receiveLayout());
  const LoadReport report = readReceiveFile(path, t, textTable());
  EXPECT_FALSE(report.complete);
  EXPECT_EQ(report.rowsLeftOut, 3);
  EXPECT_EQ(t.cell(512, rec::PGN), u"1");
  EXPECT_TRUE(report.problem.contains(u"holds 515 rows, more than the 512 rows")) << report.problem.toStdString();
}

TEST(ReceiveFile, AFileThatIsNotXmlTellsWhyAndLoadsWhatCouldBeRead) {
  test::TempDir dir;
  const QString path = dir.file("J1939_Rec_Frames.xml");
  test::writeFile(path, "<Receive_J1939><row PGN=\"1\"/>\n<row PGN=\"2></Receive_J1939>");
  Table t(receiveLayout());
  const LoadReport report = readReceiveFile(path, t, textTable());
  EXPECT_FALSE(report.complete);
  EXPECT_TRUE(report.problem.contains(u"line 2")) << report.problem.toStdString();
  EXPECT_EQ(t.cell(1, rec::PGN), u"1");
}

// A missing file is not a problem: the table is still emptied and the report is complete.
TEST(ReceiveFile, AMissingFileGivesAnEmptyTableAndNoProblem) {
  Table t(receiveLayout());
  t.setCell(1, rec::PGN, QStringLiteral("1"));
  const LoadReport report = readReceiveFile(QStringLiteral("/nonexistent/J1939_Rec_Frames.xml"), t, textTable());
  EXPECT_TRUE(report.complete);
  EXPECT_TRUE(report.problem.isEmpty());
  EXPECT_EQ(t.cell(1, rec::PGN), QString());
}

TEST(SendFile, WritesUpToTheFirstEmptyPriority) {
  Table t(sendLayout());
  setCells(t, 1,
           {{"Priority", "6"},
            {"DP", "0"},
            {"PGN", "61444"},
            {"SA", "0"},
            {"TP_NByte", "8"},
            {"On_Request", "Y"},
            {"On_Data_Change", "N"},
            {"On_Timer", "Y"},
            {"SendTimer", "100"},
            {"Mnemonic", "EEC1"}});
  setCells(t, 2, {{"Priority", " "}, {"PGN", ""}});  // blanks do not end the file
  setCells(t, 4, {{"Priority", "1"}});
  // Row 2 has only blanks in Priority but is written in full; row 3, all empty, ends the file, so
  // row 4's Priority 1 is not written.
  EXPECT_EQ(serializeSendFile(t).toStdString(),
            "<Transmit_J1939>"
            "<row Priority=\"6\" DP=\"0\" PGN=\"61444\" SA=\"0\" TP_NByte=\"8\" On_Request=\"Y\" "
            "On_Data_Change=\"N\" On_Timer=\"Y\" SendTimer=\"100\" Mnemonic=\"EEC1\"/>"
            "<row Priority=\" \" DP=\"\" PGN=\"\" SA=\"\" TP_NByte=\"\" On_Request=\"\" On_Data_Change=\"\" "
            "On_Timer=\"\" SendTimer=\"\" Mnemonic=\"\"/>"
            "</Transmit_J1939><!--SW_VERSION = 1.104-->");
}

// With T_Type present, the three check boxes come from its upper-cased text: ON TIMER ticks
// On_Timer, ON DATA CHANGE ticks On_Data_Change, anything else ticks none, and the row's own three
// attributes are ignored. Without it they read as written, y kept, missing as N. An empty or
// missing N Bytes reads 8, but a blank stays.
TEST(SendFile, ReadsTTypeAndTheByteCountDefault) {
  test::TempDir dir;
  const QString path = dir.file("J1939_Send_Frames.xml");
  test::writeFile(path,
                  "<Transmit_J1939>"
                  "<row Priority=\"3\" T_Type=\"on timer\" On_Request=\"Y\" On_Data_Change=\"Y\" TP_NByte=\"\"/>"
                  "<row T_Type=\"On Data Change\" On_Timer=\"Y\"/>"
                  "<row T_Type=\"cyclic\" On_Request=\"Y\"/>"
                  "<row On_Request=\"Y\" On_Timer=\"y\" TP_NByte=\"12\" SendTimer=\"50\" Mnemonic=\"m\"/>"
                  "<row TP_NByte=\" \"/>"
                  "</Transmit_J1939>");
  Table t(sendLayout());
  EXPECT_TRUE(readSendFile(path, t, textTable()).complete);
  EXPECT_EQ(t.rowTexts(1), (QStringList{"3", "", "", "", "8", "N", "N", "Y", "", ""}));
  EXPECT_EQ(t.rowTexts(2), (QStringList{"", "", "", "", "8", "N", "Y", "N", "", ""}));
  EXPECT_EQ(t.rowTexts(3), (QStringList{"", "", "", "", "8", "N", "N", "N", "", ""}));
  EXPECT_EQ(t.rowTexts(4), (QStringList{"", "", "", "", "12", "Y", "N", "y", "50", "m"}));
  EXPECT_EQ(t.cell(5, snd::TP_NByte), u" ");
}

}  // namespace
}  // namespace kv
