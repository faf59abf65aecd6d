// Editing blocks in the table grid: copy, cut, paste from and to spreadsheets, fill, number
// series, undo and redo, find, and the computed byte column of the frame windows.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "text/texts.h"
#include "project/workspace.h"
#include "support/test_support.h"
#include "tables/frame_tables.h"
#include "tables/layouts.h"
#include "tables/ui/receive_window.h"
#include "tables/ui/send_window.h"
#include "tables/ui/table_grid.h"

namespace kv {
namespace {

class BlockEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text table is shared by every test and built only while it is empty, so the first test
    // of the run builds it and later tests reuse it.
    if (textTable().size() == 0) textTable().build();
  }
  // Builds a shown grid over the given layout. The header list starts with the row-number header
  // and then holds one header per layout column, while the hint list has only the column hints, so
  // it is one entry shorter. The wait for the window to be exposed lets the key clicks, mouse
  // clicks and visualRect calls in the tests act on a mapped widget.
  std::unique_ptr<TableGrid> grid(const TableLayout& layout) {
    auto g = std::make_unique<TableGrid>(ws, textTable(), msgs.messages, layout);
    QStringList headers{T(layout.numberHeaderText)}, hints;
    for (const ColumnSpec& c : layout.columns) {
      headers << T(c.headerText);
      hints << T(c.hintText);
    }
    g->setHeaders(headers, hints);
    g->resize(900, 300);
    g->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(g.get()));
    // The grid starts with focus, so keyboard edits begin from it, and the find test can see focus
    // move into the find field.
    g->setFocus();
    return g;
  }
  // Selects data rows top..bottom, model columns left..right.
  static void select(TableGrid& g, int top, int left, int bottom, int right) {
    // Data rows count from 1 and model indexes from 0, which is why the model rows are top - 1 and
    // bottom - 1; select(g, 2, c, 4, c) selects model rows 1 to 3. The current cell is set first
    // and the block is selected after it with ClearAndSelect, so the selection is exactly the
    // block.
    g.setCurrentCell(top, left);
    g.selectionModel()->select(QItemSelection(g.model()->index(top - 1, left), g.model()->index(bottom - 1, right)),
                               QItemSelectionModel::ClearAndSelect);
  }
  // Joins the texts of all rows, row after row, into one list, so a whole table can be compared
  // before and after an edit in one check.
  static QStringList cells(const Table& t) {
    QStringList all;
    for (int r = 1; r <= t.rowCount(); ++r) all << t.rowTexts(r);
    return all;
  }
  Workspace ws;
  test::ScopedMessages msgs;
};

// Copy writes one line per selected row, each ending in CR LF, with tabs between cells. A cell is
// quoted only when it holds a tab, a quote or a line break, and its quotes are then doubled.
TEST_F(BlockEdit, CopyGivesTheShownCellsAsSpreadsheetText) {
  auto g = grid(publishLayout());
  Table& t = g->table();
  // The comma stays unquoted in the expected text, so a comma alone does not cause quoting.
  t.setCell(1, pub::Topic, QStringLiteral("plant/a,b"));
  t.setCell(1, pub::Retained, QStringLiteral("Y"));
  t.setCell(1, pub::QoS, QStringLiteral("1"));
  t.setCell(2, pub::Topic, QStringLiteral("tab\there"));
  t.setCell(2, pub::QoS, QStringLiteral("0"));
  // The hidden IPAddress cell lies inside the selected column range and must not appear in the
  // copy.
  t.setCell(1, pub::IPAddress, QStringLiteral("hidden"));
  t.setCell(1, pub::Template, QStringLiteral("{\r\n\"t\":\"$VALUE$\"\r\n}"));
  // Topic to Template: the hidden IP address, hex and input template columns are left out.
  select(*g, 1, pub::Topic, 2, pub::Template);
  QTest::keyClick(g.get(), Qt::Key_C, Qt::ControlModifier);
  // Row 1 gives Topic, Y, 1, then three empty cells for DataType, Dimension and Position, then the
  // quoted template with its quotes doubled. Row 2 never set Retained, yet the copy gives N for
  // it.
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            QStringLiteral("plant/a,b\tY\t1\t\t\t\t\"{\r\n\"\"t\"\":\"\"$VALUE$\"\"\r\n}\"\r\n"
                           "\"tab\there\"\tN\t0\t\t\t\t\r\n"));

  // Cut empties the block, check boxes included, and one undo brings it all back.
  const QStringList before = cells(t);
  // Cut copies the block and then empties it. The unset check box comes back as N rather than
  // empty, and the hidden IPAddress cell keeps its text.
  QTest::keyClick(g.get(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(t.cell(1, pub::Topic), QString());
  EXPECT_EQ(t.cell(1, pub::Retained), u"N");
  EXPECT_EQ(t.cell(1, pub::IPAddress), u"hidden");
  // A single Ctrl+Z brings back every cell the cut changed, so the cut was stored as one undo
  // step.
  QTest::keyClick(g.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(cells(t), before);
}

TEST_F(BlockEdit, ASpreadsheetBlockLandsCellForCellAndComesBackTheSame) {
  auto g = grid(receiveLayout());
  // The rows end in LF only. The quoted "3" and "6" lose their quotes, and the lower-case y and n
  // are stored as Y and N. The second row ends in two empty cells, which land as empty cells.
  const QString sheet = QStringLiteral(
      "1\t61444\t0\tY\t0\t20\n"
      "0\t65262\t\"3\"\ty\t\t\n"
      "0\t65263\t4\tn\t2\t\"6\"\n");
  // The paste is anchored at row 3, DP, so the 3 by 6 block covers rows 3 to 5 and DP through
  // TP_NByte: 18 cells in all, all pasted.
  g->setCurrentCell(3, rec::DP);
  const PasteReport report = g->pasteText(sheet);
  EXPECT_TRUE(report.complete());
  EXPECT_EQ(report.pasted, 18);
  const Table& t = g->table();
  EXPECT_EQ(t.rowTexts(3).mid(0, 6), QStringList({"1", "61444", "0", "Y", "0", "20"}));
  EXPECT_EQ(t.rowTexts(4).mid(0, 6), QStringList({"0", "65262", "3", "Y", "", ""}));
  EXPECT_EQ(t.rowTexts(5).mid(0, 6), QStringList({"0", "65263", "4", "N", "2", "6"}));
  // Row 2 lies above the anchor and equals row 2 of a new, empty table, so nothing outside the
  // block was written.
  EXPECT_EQ(t.rowTexts(2), Table(receiveLayout()).rowTexts(2));
  // The pasted block stays selected: copying it gives the block back with CR LF rows.
  EXPECT_EQ(g->selectedBlock(), QRect(QPoint(rec::DP, 3), QPoint(rec::TP_NByte, 5)));
  // The expected copy is built from the input: the quotes around 3 and 6 are dropped, y and n are
  // upper-cased between tabs, and every LF becomes CR LF.
  QString expected = sheet;
  expected.replace(QStringLiteral("\"3\""), QStringLiteral("3")).replace(QStringLiteral("\"6\""), QStringLiteral("6"));
  expected.replace(QStringLiteral("\ty\t"), QStringLiteral("\tY\t"))
      .replace(QStringLiteral("\tn\t"), QStringLiteral("\tN\t"));
  expected.replace(u'\n', QStringLiteral("\r\n"));
  EXPECT_EQ(g->copyBlock(), expected);
}

// A report counts the values offered, the values pasted and each kind of value left out. The cells
// of refused values keep their old contents.
TEST_F(BlockEdit, APasteThatDoesNotFitSaysWhatWasLeftOut) {
  auto g = grid(receiveLayout());
  Table& t = g->table();
  // Row 510 lies above the anchor, so its Mnemonic must keep "keep".
  t.setCell(510, rec::Mnemonic, QStringLiteral("keep"));
  // Rows 511 and 512 exist, 513 and 514 do not; Mnemonic is the last column, so the second value
  // of each row has no column; "2" is not a data page and "maybe" no check box value.
  g->setCurrentCell(511, rec::OnReq_Time);
  // Traced from row 511, OnReq_Time: 3 + 2 + 2 + 1 = 8 values are offered. Rows 511 and 512 take
  // 100, m1, 200 and m2, which makes 4 pasted. "extra" has no column, which makes 1 past the last
  // column. 300, m3 and 400 would go to rows 513 and 514, which makes 3 below the last row.
  PasteReport r = g->pasteText(QStringLiteral("100\tm1\textra\r\n200\tm2\r\n300\tm3\r\n400\r\n"));
  EXPECT_EQ(r.offered, 8);
  EXPECT_EQ(r.pasted, 4);
  EXPECT_EQ(r.belowLastRow, 3);
  EXPECT_EQ(r.pastLastColumn, 1);
  EXPECT_EQ(t.cell(511, rec::Mnemonic), u"m1");
  EXPECT_EQ(t.cell(512, rec::OnReq_Time), u"200");
  EXPECT_EQ(t.cell(510, rec::Mnemonic), u"keep");

  // From row 1, DP: "2" is refused for DP and "maybe" for TP, while 61444 and 0 land in PGN and
  // SA, so 2 values are pasted.
  g->setCurrentCell(1, rec::DP);
  r = g->pasteText(QStringLiteral("2\t61444\t0\tmaybe\r\n"));
  EXPECT_EQ(r.pasted, 2);
  // A refused check box value leaves the cell empty as it was; it does not become N.
  EXPECT_EQ(t.cell(1, rec::DP), QString());  // nothing half pasted
  EXPECT_EQ(t.cell(1, rec::TP), QString());
  EXPECT_EQ(t.cell(1, rec::PGN), u"61444");
  // The report text puts one line per count, in the order checked, and then one line per refused
  // value. The counts are 2 pasted of 4 and 2 refused. Each refused value's line takes its row,
  // the column header, the value and the accepted values.
  const QString text = TableGrid::pasteReportText(textTable(), r);
  EXPECT_EQ(text, T(1240).arg(2).arg(4) + u'\n' + T(1244).arg(2) + u'\n' +
                      T(1245).arg(1).arg(T(2615), QStringLiteral("2"), QStringLiteral("0, 1")) + u'\n' +
                      T(1245).arg(1).arg(T(2618), QStringLiteral("maybe"), QStringLiteral("Y, N")));

  // Through the keyboard the same report is shown as a warning.
  QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\r\n"));
  // "a" lands in row 1's Mnemonic, and "b" has no column to the right. The keyboard paste
  // therefore shows exactly one warning: 1 of 2 values pasted, with one line for the value past
  // the last column.
  g->setCurrentCell(1, rec::Mnemonic);
  QTest::keyClick(g.get(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(msgs.messages.shown.size(), 1);
  EXPECT_EQ(msgs.messages.shown[0].kind, ScriptedMessages::Kind::Warning);
  EXPECT_EQ(msgs.messages.last(), T(1240).arg(1).arg(2) + u'\n' + T(1242).arg(1));
}

// When the clipboard holds a single value and a block is selected, the value is repeated into
// every cell of the block.
TEST_F(BlockEdit, OneValueFillsTheSelectedBlock) {
  auto g = grid(sendLayout());
  select(*g, 2, snd::Priority, 4, snd::Priority);
  // Rows 2 to 4 of Priority take 6, and row 5, below the block, stays empty.
  EXPECT_TRUE(g->pasteText(QStringLiteral("6\r\n")).complete());
  for (int r : {2, 3, 4}) EXPECT_EQ(g->table().cell(r, snd::Priority), u"6") << r;
  EXPECT_EQ(g->table().cell(5, snd::Priority), QString());
}

// Fill down copies the top row of the block into each row below it, within the block's columns
// only.
TEST_F(BlockEdit, FillDownAndNumberSeries) {
  auto g = grid(publishLayout());
  Table& t = g->table();
  t.setCell(1, pub::Topic, QStringLiteral("plant/t"));
  t.setCell(1, pub::QoS, QStringLiteral("1"));
  select(*g, 1, pub::Topic, 4, pub::QoS);
  // Rows 2 to 4 get exactly row 1's texts. The Retained cell of row 1 is empty, and it is copied
  // as empty, not as N.
  QTest::keyClick(g.get(), Qt::Key_D, Qt::ControlModifier);
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(t.rowTexts(r).mid(0, 3), QStringList({"plant/t", "", "1"})) << r;
  EXPECT_EQ(t.cell(5, pub::Topic), QString());
  // A single cell takes the cell above.
  g->setCurrentCell(5, pub::QoS);
  QTest::keyClick(g.get(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(t.cell(5, pub::QoS), u"1");

  // The series goes down the numeric columns of the block only (Dimension and Position here,
  // not the data type list or the topic).
  select(*g, 3, pub::DataType, 6, pub::Position);
  // fillSeries(start, step) writes start + (row - top) * step down every numeric column of the
  // block, so rows 3 to 6 take 100, 104, 108 and 112 in Dimension and Position. The DataType list
  // column is skipped.
  ASSERT_TRUE(g->fillSeries(100, 4));
  for (int r = 3; r <= 6; ++r) {
    EXPECT_EQ(t.cell(r, pub::Position), QString::number(100 + (r - 3) * 4)) << r;
    EXPECT_EQ(t.cell(r, pub::Dimension), QString::number(100 + (r - 3) * 4)) << r;
    EXPECT_EQ(t.cell(r, pub::DataType), QString()) << r;
  }
  // A block with no numeric column makes fillSeries return false and change nothing, so row 2
  // keeps the topic filled in earlier.
  select(*g, 1, pub::Topic, 3, pub::Topic);
  EXPECT_FALSE(g->fillSeries(0, 1));
  EXPECT_EQ(t.cell(2, pub::Topic), u"plant/t");
}

// Every kind of edit is one step: undo gives back the table before it, redo the table after it.
TEST_F(BlockEdit, EveryEditUndoesAndRedoesAsOneStep) {
  // Each case names one kind of edit and runs it on a grid whose rows 1 to 3 are filled.
  struct Case {
    const char* name;
    std::function<void(TableGrid&)> edit;
  };
  // Sends one key, with modifiers, to the grid itself.
  auto key = [](TableGrid& g, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&g, k, m); };
  const Case cases[] = {
      {"typing",
       [&](TableGrid& g) {
         // The first key opens the editor on data row 2 (model row 1), and the rest of the text is
         // typed into that editor.
         g.setCurrentCell(2, rec::Mnemonic);
         QTest::keyClick(&g, 'a');
         QWidget* editor = g.indexWidget(g.model()->index(1, rec::Mnemonic));
         ASSERT_TRUE(editor);
         QTest::keyClicks(editor, "bc");
         QTest::keyClick(editor, Qt::Key_Enter);
         QCoreApplication::processEvents();  // the editor commits after the key
       }},
      {"check box",
       [&](TableGrid& g) {
         g.setCurrentCell(2, rec::TP);
         key(g, Qt::Key_Space);
       }},
      {"template-like edit through the model",
       [](TableGrid& g) { g.tableModel()->setData(g.model()->index(0, rec::Mnemonic), "x\r\ny", Qt::EditRole); }},
      {"paste",
       [](TableGrid& g) {
         // A 2 by 2 block from row 2, PGN, covers PGN and SA of rows 2 and 3.
         g.setCurrentCell(2, rec::PGN);
         g.pasteText(QStringLiteral("1\t2\r\n3\t4\r\n"));
       }},
      {"delete block",
       [&](TableGrid& g) {
         // Clears DP through Mnemonic in rows 1 to 3, which covers every filled cell.
         select(g, 1, rec::DP, 3, rec::Mnemonic);
         key(g, Qt::Key_Delete);
       }},
      {"fill down",
       [&](TableGrid& g) {
         // Copies row 1's PGN, SA and the columns between them down into rows 2 to 5.
         select(g, 1, rec::PGN, 5, rec::SA);
         key(g, Qt::Key_D, Qt::ControlModifier);
       }},
      {"series",
       [](TableGrid& g) {
         // Numbers PGN in rows 1 to 5 as 7, 9, 11, 13 and 15.
         select(g, 1, rec::PGN, 5, rec::PGN);
         g.fillSeries(7, 2);
       }},
      {"insert row", [](TableGrid& g) { g.Insert_Table_Row(1); }},
      {"delete row", [](TableGrid& g) { g.Delete_Table_Row(1); }},
      {"paste row",
       [](TableGrid& g) {
         // Copies row 1 and pastes it over row 4, which is empty.
         g.Copy_Table_Row(1);
         g.Paste_Table_Row(4, true);
       }},
  };
  // Each case gets a new grid, so one case's undo history cannot reach the next case.
  for (const Case& c : cases) {
    auto g = grid(receiveLayout());
    Table& t = g->table();
    // Rows 1 to 3 are filled so that every kind of edit, row operations included, changes the
    // table; the ASSERT_NE below checks that it did.
    for (int r = 1; r <= 3; ++r) {
      t.setCell(r, rec::DP, QStringLiteral("0"));
      t.setCell(r, rec::PGN, QString::number(61440 + r));
      t.setCell(r, rec::SA, QString::number(r));
      t.setCell(r, rec::Mnemonic, QStringLiteral("m%1").arg(r));
    }
    const QStringList before = cells(t);
    c.edit(*g);
    const QStringList after = cells(t);
    ASSERT_NE(after, before) << c.name;
    ASSERT_TRUE(g->tableModel()->canUndo()) << c.name;
    // After one Ctrl+Z the table equals the table before the edit and nothing more can be undone,
    // so the edit was exactly one step.
    QTest::keyClick(g.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cells(t), before) << c.name;
    EXPECT_FALSE(g->tableModel()->canUndo()) << c.name;
    // Ctrl+Y gives back exactly the table the edit left.
    QTest::keyClick(g.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(cells(t), after) << c.name;
    // A new edit after an undo drops what could be redone.
    g->undo();
    // After an undo, a new edit on data row 10 must drop the redo step.
    g->tableModel()->setData(g->model()->index(9, rec::Mnemonic), "new", Qt::EditRole);
    EXPECT_FALSE(g->tableModel()->canRedo()) << c.name;
    // Reloading the table starts a new history.
    g->tableReloaded();
    // Reloading clears the history, so canUndo is false even though an edit was just made.
    EXPECT_FALSE(g->tableModel()->canUndo()) << c.name;
  }
}

// Find matches case-insensitively and goes through the shown cells row after row. It wraps at
// either end and makes the matching cell current.
TEST_F(BlockEdit, FindGoesForwardAndBackOverTheShownColumnsAndWraps) {
  auto g = grid(publishLayout());
  Table& t = g->table();
  t.setCell(2, pub::Mnemonic, QStringLiteral("Engine speed"));
  t.setCell(5, pub::Topic, QStringLiteral("plant/ENGINE/temp"));
  t.setCell(7, pub::IPAddress, QStringLiteral("engine"));  // hidden: not searched
  g->setCurrentCell(1, pub::Topic);
  // Ctrl+F opens the find bar and moves focus into its field.
  QTest::keyClick(g.get(), Qt::Key_F, Qt::ControlModifier);
  QLineEdit* field = g->findField();
  ASSERT_TRUE(field);
  EXPECT_TRUE(field->hasFocus());
  QTest::keyClicks(field, "engine");
  // Return finds the next match after the current cell. Row 2's "Engine speed" comes before row
  // 5's topic because the search goes row by row.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(QPoint(g->currentColumn(), g->currentRow()), QPoint(pub::Mnemonic, 2));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(QPoint(g->currentColumn(), g->currentRow()), QPoint(pub::Topic, 5));
  QTest::keyClick(field, Qt::Key_F3);  // wraps to the top
  EXPECT_EQ(QPoint(g->currentColumn(), g->currentRow()), QPoint(pub::Mnemonic, 2));
  QTest::keyClick(field, Qt::Key_F3, Qt::ShiftModifier);  // back, wrapping to the bottom
  EXPECT_EQ(QPoint(g->currentColumn(), g->currentRow()), QPoint(pub::Topic, 5));
  // A failed find returns false and leaves the current cell on row 5.
  EXPECT_FALSE(g->find(QStringLiteral("pump"), true));
  EXPECT_EQ(g->currentRow(), 5);
  // Escape closes the bar only.
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_FALSE(field->isVisible());
  EXPECT_TRUE(g->isVisible());
}

// The receive window has one computed column that shows, for each row, the input bytes its frame
// takes. Each row starts right after the bytes of the row above it.
TEST_F(BlockEdit, TheReceiveWindowShowsTheInputBytesOfEachRowAndFollowsEdits) {
  // Points the workspace at an empty temporary project folder before the window is built.
  test::TempDir dir;
  ws.Project_Path = dir.path();
  ws.Set_Files();
  TFReceiveJ1939 w(ws, textTable(), msgs.messages);
  w.show();
  QCoreApplication::processEvents();
  TableGrid* g = w.sga;
  // The computed column follows Mnemonic, the last column of the layout.
  const int bytes = g->tableModel()->computedColumn();
  ASSERT_EQ(bytes, rec::Mnemonic + 1);
  EXPECT_EQ(g->model()->headerData(bytes, Qt::Horizontal).toString(), T(1265));
  g->setCurrentCell(1, rec::DP);
  // Rows 1 and 2 take 8 and 4 bytes, giving 0-7 and 8-11. Row 3 has no TP_NByte and takes 8 bytes,
  // giving 12-19. Row 4 has no PGN and shows nothing.
  g->pasteText(QStringLiteral("0\t61444\t0\tN\t0\t8\r\n0\t65262\t0\tN\t0\t4\r\n0\t65263\t0\r\n"));
  auto shown = [&](int row) { return g->model()->index(row - 1, bytes).data().toString(); };
  EXPECT_EQ(shown(1), u"0-7");
  EXPECT_EQ(shown(2), u"8-11");
  EXPECT_EQ(shown(3), u"12-19");
  EXPECT_EQ(shown(4), QString());
  // With row 1 set to 2 bytes, row 1 takes 0-1, row 2 takes 2-5 and row 3 takes 6-13, so the
  // column follows the edit.
  g->tableModel()->setData(g->model()->index(0, rec::TP_NByte), "2", Qt::EditRole);
  EXPECT_EQ(shown(3), u"6-13");
  // The column takes no edits and no pasted values.
  EXPECT_FALSE(g->model()->flags(g->model()->index(0, bytes)) & Qt::ItemIsEditable);
  g->setCurrentCell(1, rec::Mnemonic);
  // "m" lands in Mnemonic, and "9-9" falls on the computed column, where it is counted as
  // read-only. The copy of the block gives the computed text, 0-1, not the pasted one.
  const PasteReport r = g->pasteText(QStringLiteral("m\t9-9\r\n"));
  EXPECT_EQ(r.readOnly, 1);
  EXPECT_EQ(shown(1), u"0-1");
  EXPECT_EQ(g->copyBlock(), QStringLiteral("m\t0-1\r\n"));
}

// In both frame windows, every cell of a row whose PGN is a known parameter group shows the
// group's acronym and name as its tool tip. Find also matches that name and acronym.
TEST_F(BlockEdit, FrameRowsNameTheirParameterGroupAndFindFindsTheName) {
  test::TempDir dir;
  ws.Project_Path = dir.path();
  ws.Set_Files();
  // The same checks run once on the receive window and once on the transmit window, using each
  // one's own PGN and Mnemonic columns.
  for (const bool receive : {true, false}) {
    std::unique_ptr<FrameWindow> w;
    if (receive) w = std::make_unique<TFReceiveJ1939>(ws, textTable(), msgs.messages);
    else w = std::make_unique<TFTransmitJ1939>(ws, textTable(), msgs.messages);
    w->show();
    QCoreApplication::processEvents();
    TableGrid* g = w->sga;
    const int pgn = receive ? int(rec::PGN) : int(snd::PGN),
              mnemonic = receive ? int(rec::Mnemonic) : int(snd::Mnemonic);
    g->table().setCell(1, pgn, QStringLiteral("65262"));
    g->table().setCell(2, pgn, QStringLiteral("65000"));  // not a well-known group
    g->table().setCell(3, pgn, QStringLiteral("61444"));
    g->table().setCell(3, mnemonic, QStringLiteral("speed"));
    g->tableModel()->allChanged();
    auto hint = [&](int row, int column) {
      return g->model()->index(row - 1, column).data(Qt::ToolTipRole).toString();
    };
    const QString et1 = QStringLiteral("ET1: Engine Temperature 1");
    // Row 1 holds 65262. Its PGN cell, its number cell, its other cells and its computed cell all
    // give the same tool tip.
    EXPECT_EQ(hint(1, pgn), et1);
    EXPECT_EQ(hint(1, 0), et1);         // the row's number
    EXPECT_EQ(hint(1, mnemonic), et1);  // and every other cell of the row
    EXPECT_EQ(hint(1, g->tableModel()->computedColumn()), et1);
    // An unknown group in row 2 and an empty PGN in row 4 give no tool tip, not even on the row
    // number.
    EXPECT_EQ(hint(2, pgn), QString());  // an unknown group shows nothing
    EXPECT_EQ(hint(2, 0), QString());
    EXPECT_EQ(hint(4, pgn), QString());
    // Find takes the name and the acronym as part of the PGN cell.
    g->setCurrentCell(1, pgn);
    // Row 3's mnemonic is "speed", so this match comes only from the name of group 61444, and the
    // PGN cell becomes current.
    EXPECT_TRUE(g->find(QStringLiteral("engine controller"), true));
    EXPECT_EQ(QPoint(g->currentColumn(), g->currentRow()), QPoint(pgn, 3));
    // Matching the acronym goes on from row 3, wraps, and ends on row 1's PGN cell.
    EXPECT_TRUE(g->find(QStringLiteral("et1"), true));
    EXPECT_EQ(QPoint(g->currentColumn(), g->currentRow()), QPoint(pgn, 1));
    EXPECT_FALSE(g->find(QStringLiteral("Proprietary"), true));
  }
}

// While the find bar is open, each found cell must end up where the bar does not cover it, and the
// bar must stay inside the viewport.
TEST_F(BlockEdit, TheFindBarLeavesTheFoundCellInSight) {
  auto g = grid(publishLayout());
  // With 40 rows in a 300-pixel grid, row 30 lies below the first screen, so reaching it needs a
  // scroll.
  for (int r = 1; r <= 40; ++r) g->table().setCell(r, pub::Mnemonic, QStringLiteral("value %1").arg(r));
  g->table().setCell(1, pub::Mnemonic, QStringLiteral("target"));
  g->table().setCell(30, pub::Mnemonic, QStringLiteral("target"));
  g->tableModel()->allChanged();
  g->setCurrentCell(1, pub::Topic);
  g->showFind();
  QWidget* bar = g->findChild<QWidget*>(QStringLiteral("FindBar"));
  ASSERT_TRUE(bar);
  g->horizontalScrollBar()->setValue(g->horizontalScrollBar()->maximum());  // the Mnemonic column under the bar
  // Four finds alternate between rows 1 and 30 by wrapping. The cell rectangle comes in viewport
  // coordinates and is moved by the viewport's offset, so it can be compared with the bar's
  // geometry.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(g->find(QStringLiteral("target"), true));
    QCoreApplication::processEvents();
    QRect cell = g->visualRect(g->currentIndex());
    cell.translate(g->viewport()->geometry().topLeft());
    EXPECT_FALSE(cell.intersects(bar->geometry())) << "row " << g->currentRow();
    EXPECT_TRUE(g->viewport()->geometry().contains(bar->geometry()));
  }
}

// At their first size, the frame windows make every numeric column wider than five digits, and all
// columns fit without a horizontal scroll bar.
TEST_F(BlockEdit, NumberColumnsOfTheFrameWindowsShowFiveDigitsAtTheFirstSize) {
  test::TempDir dir;
  ws.Project_Path = dir.path();
  ws.Set_Files();
  TFReceiveJ1939 receive(ws, textTable(), msgs.messages);
  TFTransmitJ1939 send(ws, textTable(), msgs.messages);
  for (FrameWindow* w : std::initializer_list<FrameWindow*>{&receive, &send}) {
    w->show();
    QCoreApplication::processEvents();
    TableGrid* g = w->sga;
    // The reference width is the width of the five digits "61444" in the grid's font. Columns from
    // 1 on are checked, so the number column is left out.
    const int digits = g->fontMetrics().horizontalAdvance(QStringLiteral("61444"));
    for (int c = 1; c < g->layout().columnCount(); ++c)
      if (isNumericColumn(g->layout(), c)) {
        EXPECT_GT(g->columnWidth(c), digits) << w->objectName().toStdString() << " " << c;
      }
    QCoreApplication::processEvents();
    // Events are processed again so the scroll bar range has followed the column widths before it
    // is checked.
    EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << w->objectName().toStdString();
    w->hide();
  }
}

}  // namespace
}  // namespace kv
