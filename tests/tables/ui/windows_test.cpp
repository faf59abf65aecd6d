// The table windows: load, OK and Cancel, the row buttons and the copy flags, the template editor,
// check and write failures, files that cannot be read.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "text/texts.h"
#include "project/workspace.h"
#include "support/test_support.h"
#include "tables/frame_tables.h"
#include "tables/topic_table.h"
#include "tables/ui/receive_window.h"
#include "tables/ui/send_window.h"
#include "tables/ui/table_grid.h"
#include "tables/ui/template_window.h"
#include "tables/ui/topic_window.h"

namespace kv {
namespace {

// The windows take their texts when they are created: the table is built before them.
struct EnglishTexts {
  // EnglishTexts is a base class of the fixture, and base classes are built before members. The
  // text table therefore exists before the topic, receive and send windows below are built.
  EnglishTexts() {
    if (textTable().size() == 0) textTable().build();
  }
};

class WindowsTest : public ::testing::Test, private EnglishTexts {
 protected:
  // SetUp runs after the windows have been built with this workspace. It sets the project paths
  // before any window is shown or saved.
  void SetUp() override {
    ws.Project_Path = dir.path();
    ws.Set_Files();
  }

  // Shows the window as its step button does (without blocking) and lets queued messages appear.
  void open(QDialog& w) {
    w.show();
    QCoreApplication::processEvents();
  }
  // Writes through the model with the edit role, as an edit in the grid does, using 1-based data
  // rows.
  void setText(TableGrid* g, int row, int column, const char* text) {
    g->tableModel()->setData(g->tableModel()->index(row - 1, column), QString::fromUtf8(text), Qt::EditRole);
  }

  // The member order matters: the folder, the workspace and the messages exist before the three
  // windows that take them at construction, and they are destroyed after those windows.
  test::TempDir dir;
  Workspace ws;
  test::ScopedMessages msgs;
  TFMQTT_Set_Topic topics{ws, textTable(), msgs.messages};
  TFReceiveJ1939 receive{ws, textTable(), msgs.messages};
  TFTransmitJ1939 send{ws, textTable(), msgs.messages};
};

TEST_F(WindowsTest, ReceiveRowsSurviveOkAndANewShow) {
  open(receive);
  TableGrid* g = receive.sga;
  // Model row 511 is numbered 512, so the receive table has 512 rows.
  EXPECT_EQ(g->model()->index(511, 0).data().toString(), u"512");
  setText(g, 1, rec::DP, "0");
  setText(g, 1, rec::PGN, "$FECA");
  setText(g, 1, rec::SA, "3");
  setText(g, 2, rec::DP, "1");
  setText(g, 2, rec::PGN, "61444");
  setText(g, 2, rec::SA, "0");
  setText(g, 2, rec::Mnemonic, "EEC1");
  setText(g, 4, rec::PGN, "1");  // after the empty PGN of row 3: not saved, after asking
  // Each answer is used by the next question. With "no", the first OK keeps the window open and
  // writes no file; with "yes", the second OK saves and closes the window.
  msgs.messages.answers = {false, true};
  receive.Btn_OK->click();
  const QString ask = QStringLiteral(
      "Receive J1939 Frames: row 3 has an empty PGN cell, which ends the table. The rows "
      "below it are not saved, and row 4 holds data. Save the table without them?");
  EXPECT_EQ(msgs.messages.texts(), QStringList{ask});
  EXPECT_TRUE(receive.isVisible());
  EXPECT_FALSE(QFileInfo::exists(ws.J1939_Rec_Frames_File));
  receive.Btn_OK->click();
  EXPECT_EQ(msgs.messages.texts(), (QStringList{ask, ask}));
  EXPECT_EQ(receive.result(), QDialog::Accepted);
  EXPECT_FALSE(receive.isVisible());

  open(receive);
  // After a new show, row 1 keeps "$FECA" as it was typed, row 4 is empty because it was not
  // saved, and the current row is back at row 1.
  EXPECT_EQ(g->table().rowTexts(1), (QStringList{"0", "$FECA", "3", "", "", "", "", "", "", ""}));
  EXPECT_EQ(g->table().cell(2, rec::Mnemonic), u"EEC1");
  EXPECT_EQ(g->table().cell(4, rec::PGN), QString());
  EXPECT_EQ(g->currentRow(), 1);
}

// Window sizes and column widths, the computed column included, are saved through the settings
// file. They come back when a window is next shown, and only then.
TEST_F(WindowsTest, EachWindowComesBackAtTheSizeAndColumnWidthsOfTheLastRun) {
  const QSize firstReceive = receive.size();
  open(receive);
  // The fitted width is kept here to check that a settings file without widths gives it again.
  const int fittedPgn = receive.sga->columnWidth(rec::PGN);
  receive.resize(700, 300);
  receive.sga->setColumnWidth(rec::PGN, 99);
  receive.sga->setColumnWidth(receive.sga->tableModel()->computedColumn(), 77);
  receive.reject();
  open(topics);
  topics.resize(780, 420);
  topics.ACG_Pub->setColumnWidth(pub::Topic, 333);
  topics.ACG_Sub->setColumnWidth(sub::Mnemonic, 55);
  topics.Btn_Cancel->click();
  ASSERT_FALSE(topics.isVisible());

  // Through the settings file into the next run.
  test::TempDir exe;
  // The workspace saves its settings into a temporary program folder, and a new workspace reads
  // them from there.
  ASSERT_TRUE(ws.prepareFolders(exe.path()));
  ASSERT_TRUE(ws.Save_Setting());
  Workspace next;
  ASSERT_TRUE(next.prepareFolders(exe.path()));
  next.readSettings();
  next.Project_Path = dir.path();
  next.Set_Files();
  TFReceiveJ1939 receive2(next, textTable(), msgs.messages);
  TFMQTT_Set_Topic topics2(next, textTable(), msgs.messages);
  TFTransmitJ1939 send2(next, textTable(), msgs.messages);  // never shown: it keeps its first size and fitted columns
  EXPECT_EQ(receive2.size(), firstReceive);                 // nothing changes before the show
  open(receive2);
  EXPECT_EQ(receive2.size(), QSize(700, 300));
  EXPECT_EQ(receive2.sga->columnWidth(rec::PGN), 99);
  EXPECT_EQ(receive2.sga->columnWidth(receive2.sga->tableModel()->computedColumn()), 77);
  open(topics2);
  EXPECT_EQ(topics2.size(), QSize(780, 420));
  EXPECT_EQ(topics2.ACG_Pub->columnWidth(pub::Topic), 333);
  EXPECT_EQ(topics2.ACG_Sub->columnWidth(sub::Mnemonic), 55);
  EXPECT_TRUE(topics2.ACG_Pub->isColumnHidden(pub::IPAddress));  // hidden columns stay hidden
  open(send2);
  // send2 was never shown, so it has the same first size as the send window of this run, which was
  // never shown either.
  EXPECT_EQ(send2.size(), send.size());
  receive2.reject();
  topics2.reject();
  send2.reject();

  // A settings file without them: the first size and the fitted columns, as before.
  Workspace plain;
  // This workspace reads no settings file, so the receive window falls back to its first size and
  // fitted columns.
  plain.Project_Path = dir.path();
  plain.Set_Files();
  TFReceiveJ1939 receive3(plain, textTable(), msgs.messages);
  open(receive3);
  EXPECT_EQ(receive3.size(), firstReceive);
  EXPECT_EQ(receive3.sga->columnWidth(rec::PGN), fittedPgn);
  receive3.reject();
  // Cancelling the topic window does not undo its size within the same run.
  EXPECT_EQ(topics.size(), QSize(780, 420));
}

// With the jump switch off, the first Return commits the editor. The second Return, pressed in the
// grid, must not start the dialog's OK, which would check and save and might show messages.
TEST_F(WindowsTest, EnterWithoutTheJumpCommitsTheCellAndPressesNoButton) {
  open(receive);
  receive.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&receive));
  receive.sga->setFocus();
  receive.sga->setCurrentCell(1, rec::Mnemonic);
  QTest::keyClick(QApplication::focusWidget(), 'x');
  ASSERT_TRUE(receive.sga->isEditing());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // in the editor
  QCoreApplication::processEvents();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // in the grid
  QCoreApplication::processEvents();
  EXPECT_EQ(receive.sga->table().cell(1, rec::Mnemonic), u"x");
  EXPECT_TRUE(receive.isVisible());
  EXPECT_TRUE(msgs.messages.texts().isEmpty());
  // Row 2 stays empty, so neither Return moved on and wrote anything.
  EXPECT_EQ(receive.sga->table().cell(2, rec::Mnemonic), QString());
  receive.reject();
}

TEST_F(WindowsTest, ACheckFailureShowsTheComposedMessageAndKeepsTheWindowOpen) {
  open(send);
  setText(send.sga, 1, snd::Priority, "6");
  setText(send.sga, 1, snd::DP, "0");
  // 0x20000 is one past the highest PGN the check allows, 0x1FFFF.
  setText(send.sga, 1, snd::PGN, "0x20000");
  send.Btn_OK->click();
  EXPECT_EQ(msgs.messages.texts(), QStringList{"Error in row 1!! PGN must be between 0x00000 and 0x1FFFF"});
  EXPECT_TRUE(send.isVisible());
  // The failure makes the failing cell's column current, and no file is written.
  EXPECT_EQ(send.sga->currentColumn(), snd::PGN);
  EXPECT_FALSE(QFileInfo::exists(ws.J1939_Send_Frames_File));
  send.reject();
}

TEST_F(WindowsTest, AWriteFailureIsToldAndTheEditsStay) {
  open(receive);
  setText(receive.sga, 1, rec::DP, "0");
  setText(receive.sga, 1, rec::PGN, "1");
  setText(receive.sga, 1, rec::SA, "1");
  // The file is set inside a folder that does not exist, so writing it fails.
  ws.J1939_Rec_Frames_File = dir.file("missing folder/J1939_Rec_Frames.xml");
  receive.Btn_OK->click();
  // A single error is shown, the window stays open and the typed cells are kept.
  ASSERT_EQ(msgs.messages.shown.size(), 1);
  EXPECT_EQ(msgs.messages.shown[0].kind, ScriptedMessages::Kind::Error);
  EXPECT_TRUE(msgs.messages.last().startsWith(u"Cannot write ")) << msgs.messages.last().toStdString();
  EXPECT_TRUE(receive.isVisible());
  EXPECT_EQ(receive.sga->table().cell(1, rec::PGN), u"1");
  receive.reject();
}

TEST_F(WindowsTest, AFileThatCannotBeReadIsToldAndOnlyReplacedWhenTheUserSaysSo) {
  // The XML stops inside a row element, so reading the file fails.
  const QByteArray broken = "<Transmit_J1939><row Priority=\"6\" PGN=\"1\"";
  test::writeFile(ws.J1939_Send_Frames_File, broken);
  open(send);
  ASSERT_EQ(msgs.messages.shown.size(), 1);
  EXPECT_EQ(msgs.messages.shown[0].kind, ScriptedMessages::Kind::Warning);
  // The load shows one warning, and the rows read before the break are kept.
  EXPECT_TRUE(msgs.messages.last().contains(u"is not a valid XML file")) << msgs.messages.last().toStdString();
  EXPECT_TRUE(msgs.messages.last().contains(T(1106)));
  // What could be read is shown.
  EXPECT_EQ(send.sga->table().cell(1, snd::Priority), u"6");
  EXPECT_EQ(send.sga->table().cell(1, snd::PGN), u"1");
  setText(send.sga, 1, snd::DP, "0");
  setText(send.sga, 1, snd::SA, "1");

  // The row takes bytes that no subscription writes: a warning first, then the question.
  msgs.messages.clear();
  // On OK, a warning about bytes 0 to 7 comes first and the question about replacing the file
  // comes second. With these answers the broken file stays byte for byte.
  msgs.messages.answers = {true, false};
  send.Btn_OK->click();
  ASSERT_EQ(msgs.messages.shown.size(), 2);
  EXPECT_TRUE(msgs.messages.shown[0].text.contains(u"no subscribe row writes bytes 0 to 7"));
  EXPECT_EQ(msgs.messages.last(), T(1107).arg(QDir::toNativeSeparators(ws.J1939_Send_Frames_File)));
  EXPECT_TRUE(send.isVisible());
  EXPECT_EQ(test::readFile(ws.J1939_Send_Frames_File), broken);

  // With both answers yes, the file is written again and the window closes. The attributes follow
  // the column order: Priority, DP, PGN.
  msgs.messages.answers = {true, true};
  send.Btn_OK->click();
  EXPECT_FALSE(send.isVisible());
  EXPECT_TRUE(
      test::readFile(ws.J1939_Send_Frames_File).startsWith("<Transmit_J1939><row Priority=\"6\" DP=\"0\" PGN=\"1\""));
}

// If the file was changed or created after the window opened, OK asks before writing over it. "No"
// keeps the other contents and leaves the window open.
TEST_F(WindowsTest, AFileChangedOnDiskAfterOpeningIsOverwrittenOnlyWhenTheUserSaysSo) {
  const QByteArray theirs = "<Receive_J1939><row PGN=\"7\"/></Receive_J1939>";
  const struct {
    const char* name;
    bool existedAtOpen;
  } cases[] = {{"changed", true}, {"created", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(ws.J1939_Rec_Frames_File);
    // In the "created" case, no file exists when the window opens.
    if (c.existedAtOpen) test::writeFile(ws.J1939_Rec_Frames_File, "<Receive_J1939/>");
    open(receive);
    setText(receive.sga, 1, rec::DP, "0");
    setText(receive.sga, 1, rec::PGN, "1");
    setText(receive.sga, 1, rec::SA, "1");
    // The file is written after the window read it, so OK sees a change.
    test::writeFile(ws.J1939_Rec_Frames_File, theirs);
    msgs.messages.clear();
    msgs.messages.answers = {false};
    receive.Btn_OK->click();
    EXPECT_EQ(msgs.messages.texts(), QStringList{T(1109).arg(QDir::toNativeSeparators(ws.J1939_Rec_Frames_File))});
    EXPECT_TRUE(receive.isVisible());
    EXPECT_EQ(test::readFile(ws.J1939_Rec_Frames_File), theirs);

    msgs.messages.answers = {true};
    receive.Btn_OK->click();
    EXPECT_FALSE(receive.isVisible());
    // Reading the file back shows row 1's PGN 1, so "yes" wrote the window's table over the other
    // contents.
    Table back(receiveLayout());
    readReceiveFile(ws.J1939_Rec_Frames_File, back, textTable());
    EXPECT_EQ(back.cell(1, rec::PGN), u"1");
  }
}

TEST_F(WindowsTest, AFileWithMoreRowsThanTheTableSaysWhatWasLeftOut) {
  QByteArray rows;
  // 520 rows with PGN 0 to 519 are more than the 512 rows of the table.
  for (int i = 0; i < 520; ++i) rows += "<row PGN=\"" + QByteArray::number(i) + "\"/>";
  test::writeFile(ws.J1939_Rec_Frames_File, "<Receive_J1939>" + rows + "</Receive_J1939>");
  open(receive);
  // Only the first 512 rows load, so row 512 holds PGN 511, and one message tells how many rows
  // were left out.
  EXPECT_EQ(receive.sga->table().cell(512, rec::PGN), u"511");
  ASSERT_EQ(msgs.messages.shown.size(), 1);
  EXPECT_TRUE(
      msgs.messages.last().contains(u"holds 520 rows, more than the 512 rows of the table; only the first "
                                    u"512 rows were loaded."))
      << msgs.messages.last().toStdString();
  receive.reject();
}

TEST_F(WindowsTest, DeleteAsksWithTheRowNumberAndNoKeepsTheTable) {
  open(receive);
  for (int r = 1; r <= 8; ++r) setText(receive.sga, r, rec::PGN, QByteArray::number(r).constData());
  receive.sga->setCurrentCell(7, rec::SA);
  // The first question is answered no, which keeps row 7. The second is answered yes, which
  // removes row 7 and moves row 8 up into it.
  msgs.messages.answers = {false, true};
  receive.Btn_DelRow->click();
  EXPECT_EQ(receive.sga->table().cell(7, rec::PGN), u"7");
  receive.Btn_DelRow->click();
  EXPECT_EQ(msgs.messages.texts(),
            (QStringList{"Are you sure to delete the Row number 7", "Are you sure to delete the Row number 7"}));
  EXPECT_EQ(receive.sga->table().cell(7, rec::PGN), u"8");
  EXPECT_EQ(receive.sga->model()->index(6, rec::PGN).data().toString(), u"8");  // the view follows
  receive.reject();
}

// The row buttons act on the table of the tab that is shown. Inserting at subscribe row 1 moves
// "s" down to row 2 and leaves the publish table alone.
TEST_F(WindowsTest, RowButtonsWorkOnTheTableOfThePageShown) {
  open(topics);
  setText(topics.ACG_Pub, 1, pub::Topic, "p");
  setText(topics.ACG_Sub, 1, sub::Topic, "s");
  topics.PC_Topic->setCurrentWidget(topics.TS_Sub);
  topics.ACG_Sub->setCurrentCell(1, sub::Topic);
  topics.Btn_InsRow->click();
  EXPECT_EQ(topics.tables().subscribe.cell(2, sub::Topic), u"s");
  EXPECT_EQ(topics.tables().publish.cell(1, pub::Topic), u"p");
  topics.reject();
}

// Copies in one place, pastes in another: only the table the row came from, in the same show.
struct CopyPasteCase {
  const char* name;
  int copyIn, pasteIn;  // 0 publish page, 1 subscribe page, 2 receive, 3 send
  bool reopen;          // the paste window is closed and shown again between copy and paste
  const char* shown;    // the message, or "" when the row is pasted without one
};

class CopyPaste : public WindowsTest, public ::testing::WithParamInterface<CopyPasteCase> {
 protected:
  // Positions 0 and 1 are the two pages of the topic window, 2 is the receive window and 3 is the
  // send window.
  QDialog* windowOf(int where) {
    return where < 2 ? static_cast<QDialog*>(&topics) : where == 2 ? static_cast<QDialog*>(&receive) : &send;
  }
  TableGrid* gridOf(int where) {
    TableGrid* grids[] = {topics.ACG_Pub, topics.ACG_Sub, receive.sga, send.sga};
    return grids[where];
  }
  void select(int where, int row) {
    // Positions 0 and 1 equal the tab indexes of the topic window's pages.
    if (where < 2) topics.PC_Topic->setCurrentIndex(where);
    gridOf(where)->setCurrentCell(row, 1);
  }
  // The button is given as a member pointer, so one helper can press the same button on any window
  // derived from TableWindow.
  void click(int where, QPushButton* TableWindow::*button) {
    TableWindow* w = static_cast<TableWindow*>(windowOf(where));
    (w->*button)->click();
  }
};

TEST_P(CopyPaste, FollowsTheCopyFlags) {
  const CopyPasteCase& c = GetParam();
  // Both windows are opened; when they are the same window, it is simply shown twice.
  for (QDialog* w : {windowOf(c.copyIn), windowOf(c.pasteIn)}) open(*w);
  setText(gridOf(c.copyIn), 2, 1, "copied");
  select(c.copyIn, 2);
  click(c.copyIn, &TableWindow::Btn_CopyRow);
  // Closing with Cancel and showing again clears the row that was copied.
  if (c.reopen) {
    windowOf(c.pasteIn)->reject();
    open(*windowOf(c.pasteIn));
  }
  select(c.pasteIn, 5);
  click(c.pasteIn, &TableWindow::Btn_PasteRow);
  // The joined messages must equal the expected text, and "" means the row was pasted without a
  // message.
  EXPECT_EQ(msgs.messages.texts().join(QString()).toStdString(), c.shown);
  // Row 5 holds "copied" exactly when no message was shown.
  EXPECT_EQ(gridOf(c.pasteIn)->table().cell(5, 1) == u"copied", std::string(c.shown).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyPaste,
    ::testing::Values(CopyPasteCase{"SamePublishTable", 0, 0, false, ""},
                      CopyPasteCase{"PublishToSubscribePage", 0, 1, false, "Error!!! Copy a valid row before Paste it"},
                      CopyPasteCase{"SubscribeToPublishPage", 1, 0, false, "Error!!! Copy a valid row before Paste it"},
                      CopyPasteCase{"SameReceiveTable", 2, 2, false, ""},
                      CopyPasteCase{"ReceiveToSend", 2, 3, false, "Error!!! Copy a valid row before Paste it"},
                      CopyPasteCase{"AfterCancelAndANewShow", 3, 3, true, "Error!!! Copy a valid row before Paste it"}),
    [](const auto& info) { return std::string(info.param.name); });

// execModal stands in for the blocking exec of the template editor. It records the text the editor
// opened with, puts new text in, and returns the chosen answer.
TEST_F(WindowsTest, TheTemplateEditorEditsTheCurrentTemplateCell) {
  open(topics);
  TFTopicTemplate* editor = topics.templateEditor();
  QString seen;
  int answer = QDialog::Accepted;
  topics.execModal = [&](QDialog* d) {
    EXPECT_EQ(d, editor);
    d->show();
    seen = editor->RE_TopicTemplate->toPlainText();
    editor->RE_TopicTemplate->setPlainText(QStringLiteral("{\n  \"t\": $VALUE$\n}"));
    d->hide();
    return answer;
  };
  setText(topics.ACG_Pub, 3, pub::Template, "a\r\nb");
  TableGrid* g = topics.ACG_Pub;
  auto doubleClick = [g] {  // as a real double click arrives: press, release, double click
    const QPoint at = g->visualRect(g->model()->index(2, pub::Template)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
  };
  doubleClick();
  // The cell's CR LF reaches the editor as LF and is stored back as CR LF.
  EXPECT_EQ(seen, u"a\nb");
  EXPECT_EQ(editor->windowTitle(), u"Set Template");
  // Pub_Sub is 0 for the publish page and 1 for the subscribe page.
  EXPECT_EQ(editor->Pub_Sub, 0);
  EXPECT_EQ(topics.tables().publish.cell(3, pub::Template), u"{\r\n  \"t\": $VALUE$\r\n}");
  // Opening the editor leaves no editor open inside the grid.
  EXPECT_FALSE(g->isEditing());

  answer = QDialog::Rejected;  // Cancel leaves the cell as it is
  doubleClick();
  EXPECT_EQ(topics.tables().publish.cell(3, pub::Template), u"{\r\n  \"t\": $VALUE$\r\n}");

  // On the subscribe page, a double click on a header while the current cell is a Template cell.
  answer = QDialog::Accepted;
  topics.PC_Topic->setCurrentWidget(topics.TS_Sub);
  topics.ACG_Sub->setCurrentCell(4, sub::Template);
  QHeaderView* h = topics.ACG_Sub->horizontalHeader();
  // A double click on any header, here QoS, opens the template editor when the current cell is a
  // Template cell.
  QTest::mouseDClick(h->viewport(), Qt::LeftButton, {},
                     QPoint(h->sectionViewportPosition(sub::QoS) + 5, h->height() / 2));
  EXPECT_EQ(editor->Pub_Sub, 1);
  EXPECT_EQ(topics.tables().subscribe.cell(4, sub::Template), u"{\r\n  \"t\": $VALUE$\r\n}");
  topics.reject();
}

// OK saves both topic tables and the CR LF option, and a new show brings all three back. A check
// failure shows the page of the failing table.
TEST_F(WindowsTest, TopicTablesTheOptionAndMultiLineTemplatesComeBackAfterOk) {
  open(topics);
  EXPECT_FALSE(topics.CB_Allow_CR_LF->isChecked());
  const char* cells[][2] = {{"Topic", "plant/t"}, {"QoS", "1"},     {"DataType", "Float"}, {"Dimension", "4"},
                            {"Position", "10"},   {"OnTimer", "Y"}, {"Time", "500"}};
  // Cells are found by the attribute name of their publish column, not by column constants.
  for (const auto& [name, text] : cells)
    for (int c = 1; c < topics.tables().publish.columnCount(); ++c)
      if (QLatin1String(publishLayout().column(c).attribute) == QLatin1String(name))
        setText(topics.ACG_Pub, 1, c, text);
  setText(topics.ACG_Pub, 1, pub::Template, "{\r\n\"v\": $VALUE$\r\n}");
  setText(topics.ACG_Sub, 1, sub::Topic, "plant/cmd");
  setText(topics.ACG_Sub, 1, sub::QoS, "0");
  setText(topics.ACG_Sub, 1, sub::DataType, "Int");
  setText(topics.ACG_Sub, 1, sub::Dimension, "2");
  setText(topics.ACG_Sub, 1, sub::Position, "0");
  // The option is switched on so that the saved multi-line template is accepted without a message.
  topics.CB_Allow_CR_LF->setChecked(true);
  const TopicTables before = topics.tables();
  topics.Btn_OK->click();
  EXPECT_TRUE(msgs.messages.texts().isEmpty()) << msgs.messages.texts().join(u'\n').toStdString();
  EXPECT_FALSE(topics.isVisible());

  // Unchecking before the show checks that the show sets the option again from what was saved.
  topics.CB_Allow_CR_LF->setChecked(false);
  open(topics);
  EXPECT_TRUE(topics.CB_Allow_CR_LF->isChecked());
  EXPECT_EQ(topics.PC_Topic->currentWidget(), topics.TS_Pub);
  EXPECT_EQ(topics.tables().publish.rowTexts(1), before.publish.rowTexts(1));
  EXPECT_EQ(topics.tables().subscribe.rowTexts(1), before.subscribe.rowTexts(1));

  // A failure on the subscribe table brings its page to the front.
  setText(topics.ACG_Sub, 1, sub::Position, "1440");
  // 1440 is one past the highest Position the check allows, 1439.
  topics.Btn_OK->click();
  EXPECT_EQ(msgs.messages.last(), u"Error row 1!! [MQTT Subscribe] Position must be beetween 0 and 1439");
  EXPECT_EQ(topics.PC_Topic->currentWidget(), topics.TS_Sub);
  topics.reject();
}

// A second show reads the topic file again only when it changed on disk. Cancel still brings back
// the tables and the option as they were loaded.
TEST_F(WindowsTest, ASecondShowReadsTheFileOnlyWhenItChangedAndCancelStillDropsEdits) {
  TopicTables file;
  // 15 texts, one for each column of the publish layout.
  file.publish.setRowTexts(1, {"plant/a", "N", "0", "Int", "2", "0", "", "N", "", "$VALUE$", "N", "N", "N", "", "m"});
  file.allowCrLf = true;
  ASSERT_TRUE(writeTopicFile(ws.MQTT_Set_Topic_File, file, nullptr));
  TableModel* pub = topics.ACG_Pub->tableModel();
  open(topics);
  EXPECT_EQ(topics.tables().publish.cell(1, pub::Topic), u"plant/a");
  topics.ACG_Pub->setCurrentCell(1, pub::Mnemonic);
  topics.reject();

  // Unchanged: shown again as it was, from row 1, without reading the tables again.
  const quint64 shown = pub->changeCount();
  // An unchanged file gives the same change count, so the tables were not read again.
  open(topics);
  EXPECT_EQ(pub->changeCount(), shown);
  EXPECT_EQ(topics.tables().publish.cell(1, pub::Topic), u"plant/a");
  // The current cell goes back to row 1, Topic, though the last show ended on Mnemonic.
  EXPECT_EQ(topics.ACG_Pub->currentColumn(), pub::Topic);
  EXPECT_TRUE(topics.CB_Allow_CR_LF->isChecked());
  // Edits and the option are dropped by Cancel.
  setText(topics.ACG_Pub, 1, pub::Topic, "plant/edited");
  // The edit and the option change are both dropped by Cancel, and the history is cleared as well.
  topics.CB_Allow_CR_LF->setChecked(false);
  topics.reject();
  open(topics);
  EXPECT_EQ(topics.tables().publish.cell(1, pub::Topic), u"plant/a");
  EXPECT_TRUE(topics.CB_Allow_CR_LF->isChecked());
  EXPECT_FALSE(pub->canUndo());
  topics.reject();
  // Changed on disk, even to the same size: read again.
  file.publish.setCell(1, pub::Topic, "plant/b");
  // "plant/a" and "plant/b" have the same length, so only the file's contents tell it changed.
  ASSERT_TRUE(writeTopicFile(ws.MQTT_Set_Topic_File, file, nullptr));
  open(topics);
  EXPECT_EQ(topics.tables().publish.cell(1, pub::Topic), u"plant/b");
  topics.reject();
  // Removed: the tables empty.
  ASSERT_TRUE(QFile::remove(ws.MQTT_Set_Topic_File));
  // With the file gone, the show empties the tables.
  open(topics);
  EXPECT_EQ(topics.tables().publish.cell(1, pub::Topic), QString());
  topics.reject();
}

// Each topic row shows, in a read-only computed column, the frame row whose bytes it meets. The
// cell turns red when some byte of the topic is covered by no frame row.
TEST_F(WindowsTest, TopicRowsShowTheFrameRowsTheyMeetInTheArrays) {
  test::writeFile(ws.ParGen_File, "<Par_Gen></Par_Gen>");
  Table rx(receiveLayout());
  // The receive row takes 8 bytes, bytes 0-7.
  rx.setRowTexts(1, {"0", "61444", "0", "N", "0", "8", "N", "N", "1000", "EEC1"});
  ASSERT_TRUE(writeReceiveFile(ws.J1939_Rec_Frames_File, rx, nullptr));
  Table tx(sendLayout());
  // The send row takes 4 bytes, bytes 0-3.
  tx.setRowTexts(1, {"6", "0", "65280", "7", "4", "N", "N", "N", "", "out"});
  ASSERT_TRUE(writeSendFile(ws.J1939_Send_Frames_File, tx, nullptr));
  open(topics);
  const int from = topics.ACG_Pub->tableModel()->computedColumn(), by = topics.ACG_Sub->tableModel()->computedColumn();
  ASSERT_GT(from, 0);
  EXPECT_EQ(topics.ACG_Pub->model()->headerData(from, Qt::Horizontal).toString(), u"Read from");
  EXPECT_EQ(topics.ACG_Sub->model()->headerData(by, Qt::Horizontal).toString(), u"Sent by");
  auto cell = [](TableGrid* g, int row, int column, int role = Qt::DisplayRole) {
    return g->model()->index(row - 1, column).data(role);
  };
  const QColor red(0xC0, 0x00, 0x00);
  setText(topics.ACG_Pub, 1, pub::Topic, "p/1");
  setText(topics.ACG_Pub, 1, pub::Dimension, "2");
  setText(topics.ACG_Pub, 1, pub::Position, "6");
  // Dimension 2 at Position 6 reads bytes 6 and 7, inside the receive row's 0-7, so the row is
  // named and the text is not red.
  EXPECT_EQ(cell(topics.ACG_Pub, 1, from).toString(), u"PGN 61444 SA 0 EEC1");
  EXPECT_NE(cell(topics.ACG_Pub, 1, from, Qt::ForegroundRole).value<QColor>(), red);
  EXPECT_EQ(cell(topics.ACG_Pub, 1, from, Qt::ToolTipRole).toString(),
            u"Receive row 1, bytes 0-7: PGN 61444 SA 0 EEC1");
  setText(topics.ACG_Pub, 1, pub::Position, "7");  // follows the edit: byte 8 is filled by no row
  // At Position 7, the topic reads bytes 7 and 8, and byte 8 lies outside every receive row.
  EXPECT_EQ(cell(topics.ACG_Pub, 1, from, Qt::ForegroundRole).value<QColor>(), red);
  setText(topics.ACG_Sub, 1, sub::Topic, "s/1");
  setText(topics.ACG_Sub, 1, sub::Dimension, "2");
  // Bytes 2 and 3 lie inside the send row's 0-3. Subscribe row 2 has no topic and shows nothing.
  setText(topics.ACG_Sub, 1, sub::Position, "2");
  EXPECT_EQ(cell(topics.ACG_Sub, 1, by).toString(), u"PGN 65280 SA 7 out");
  EXPECT_EQ(cell(topics.ACG_Sub, 2, by).toString(), QString());
  // Read-only, and Find looks into it.
  EXPECT_FALSE(topics.ACG_Pub->model()->flags(topics.ACG_Pub->model()->index(0, from)) & Qt::ItemIsEditable);
  topics.ACG_Pub->setCurrentCell(1, pub::Topic);
  // Find also searches the computed column and makes it current.
  EXPECT_TRUE(topics.ACG_Pub->find(QStringLiteral("EEC1"), true));
  EXPECT_EQ(topics.ACG_Pub->currentColumn(), from);
  topics.reject();

  // The next show follows a receive table saved in the meantime.
  rx.setCell(1, rec::TP_NByte, "20");
  // With 20 bytes, the receive row covers byte 8, so the next show no longer marks Position 7 in
  // red.
  ASSERT_TRUE(writeReceiveFile(ws.J1939_Rec_Frames_File, rx, nullptr));
  open(topics);
  setText(topics.ACG_Pub, 1, pub::Topic, "p/1");
  setText(topics.ACG_Pub, 1, pub::Dimension, "2");
  setText(topics.ACG_Pub, 1, pub::Position, "7");
  EXPECT_NE(cell(topics.ACG_Pub, 1, from, Qt::ForegroundRole).value<QColor>(), red);
  topics.reject();
  // Without a parameter file the compiler gives topics no places: nothing is shown.
  ASSERT_TRUE(QFile::remove(ws.ParGen_File));
  // With no parameter file, the computed column is empty even for a row with a topic.
  open(topics);
  setText(topics.ACG_Pub, 1, pub::Topic, "p/1");
  EXPECT_EQ(cell(topics.ACG_Pub, 1, from).toString(), QString());
  topics.reject();
}

TEST_F(WindowsTest, WindowsCarryTheirTextsAndSizes) {
  EXPECT_EQ(topics.size(), QSize(1100, 337));
  EXPECT_EQ(receive.size(), QSize(876, 337));
  EXPECT_EQ(send.size(), QSize(800, 337));
  EXPECT_EQ(topics.windowTitle(), u"Set MQTT Topics");
  EXPECT_EQ(receive.L_SW_Desc->text(), u"Receive J1939 Frames");
  EXPECT_EQ(send.Btn_OK->toolTip(), u"Confirm and save the J1939 Transmit Frames List");
  EXPECT_EQ(topics.Btn_PasteRow->toolTip(), u"Paste the Copied Fields in the Selected Row");
  EXPECT_EQ(topics.PC_Topic->tabText(1), u"MQTT Subscribe");
  EXPECT_EQ(topics.CB_Allow_CR_LF->text(), u"Allow CR and LF in Template");
  EXPECT_EQ(send.sga->model()->headerData(snd::On_Data_Change, Qt::Horizontal).toString(), u"Data Change");
  // The template editor is built on its own, with only the text table.
  TFTopicTemplate editor(textTable());
  EXPECT_EQ(editor.size(), QSize(635, 396));
  EXPECT_EQ(editor.ASG_Keywords->rowCount(), 1);
  EXPECT_EQ(editor.ASG_Keywords->horizontalHeaderItem(1)->text(), u"Description of Keyword");
}

}  // namespace
}  // namespace kv
