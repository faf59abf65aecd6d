// Real message boxes over the windows: after a box closes the keyboard is back in the window, on
// the cell or field the message names, and the boxes speak the user's language.
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/ui/qt_messages.h"
#include "params/param_set.h"
#include "params/ui/pargen_window.h"
#include "text/texts.h"
#include "app/configurator_windows.h"
#include "shell/ui/project_windows.h"
#include "project/workspace.h"
#include "support/test_support.h"
#include "tables/layouts.h"
#include "tables/ui/receive_window.h"
#include "tables/ui/table_grid.h"

using namespace kv;

namespace {

// Closes the next message box with `key` as soon as it is up and keeps what it showed.
class BoxAnswerer {
 public:
  // Every 5 ms the timer looks through the top-level widgets for a visible QMessageBox. It records
  // the first one's text and its button labels, stops itself so that it answers only one box, and
  // sends `key` to that box. The test reads `text` right after the click that opened the box, so
  // the box must already have been answered by then.
  explicit BoxAnswerer(int key = Qt::Key_Return) : key_(key) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        text = box->text();
        // Mnemonic markers are stripped, so a button labelled "&Ja" is recorded as "Ja".
        for (QAbstractButton* b : box->buttons()) buttons << b->text().remove(u'&');
        // The timer stops before the key is sent, so a box opened in answer to this one is left to
        // another answerer.
        timer_.stop();
        QTest::keyClick(box, Qt::Key(key_));
        return;
      }
    });
    timer_.start(5);
  }
  // Both stay empty when no box showed up while the object lived.
  QString text;
  QStringList buttons;

 private:
  int key_;
  QTimer timer_;
};

// SetUp builds the built-in texts and routes every message through real boxes. TearDown unhooks
// the boxes and rebuilds the texts, so a language one test loads does not reach the next.
class MessageBoxFocus : public ::testing::Test {
 protected:
  void SetUp() override {
    Build_Text_Table();
    prepareApplication(boxes, textTable());
    setMessageService(&boxes);
  }
  void TearDown() override {
    setMessageService(nullptr);
    Build_Text_Table();
  }
  static void showActive(QWidget& w) {
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  }
  // The keyboard's target: the application's focus widget, or the grid when an editor of the
  // grid has it.
  static QWidget* keyboard() { return QApplication::focusWidget(); }

  QtMessageService boxes;
  Workspace workspace_;  // the test's own workspace
  test::TempDir dir;
};

// Row 1 gets a PGN of 100 and row 2 gets 99999, so the check fails on row 2. The test then expects
// the window to stay open with the grid holding the keyboard on row 2's PGN cell.
TEST_F(MessageBoxFocus, AfterACheckFailureTheKeyboardEditsTheNamedCellAndTabStaysInTheGrid) {
  Workspace ws;
  ws.Project_Path = dir.path();
  ws.Set_Files();
  TFReceiveJ1939 w(ws, textTable(), boxes);
  showActive(w);
  TableGrid* g = w.sga;
  auto set = [g](int row, int column, const char* text) {
    // The test numbers rows as the error message does, and the model row is one less.
    g->tableModel()->setData(g->tableModel()->index(row - 1, column), QString::fromLatin1(text), Qt::EditRole);
  };
  for (int row : {1, 2}) {
    set(row, rec::DP, "0");
    set(row, rec::SA, "0");
  }
  set(1, rec::PGN, "100");
  set(2, rec::PGN, "99999");

  w.Btn_OK->setFocus();  // as after a click on OK
  {
    // The answerer is scoped to the block, so its timer is gone before the focus checks run.
    BoxAnswerer answer;
    QTest::mouseClick(w.Btn_OK, Qt::LeftButton);
    EXPECT_EQ(answer.text, QStringLiteral("Error in row 2!! PGN must be between 0x0000 and 0xFFFF"));
  }
  // Events still pending from the closed box, such as focus changes, are handled before anything
  // is checked.
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.isVisible());
  EXPECT_EQ(QApplication::activeWindow(), &w);
  EXPECT_EQ(keyboard(), g);
  EXPECT_EQ(g->currentRow(), 2);
  EXPECT_EQ(g->currentColumn(), int(rec::PGN));

  // A new value, then Tab over an editor, a check box column and on.
  for (char c : {'2', '0', '0'}) QTest::keyClick(keyboard(), c);
  // The first Tab commits the typed "200" into the cell, as the next line confirms.
  for (int i = 0; i < 3; ++i) QTest::keyClick(keyboard(), Qt::Key_Tab);
  EXPECT_EQ(g->table().cell(2, rec::PGN), u"200");
  EXPECT_EQ(g->currentColumn(), int(rec::TP_Start));
  // On failure, the message prints the name of whatever widget holds the keyboard instead.
  ASSERT_TRUE(keyboard() == g || g->isAncestorOf(keyboard())) << keyboard()->objectName().toStdString();
  // Space in the grid neither presses OK nor moves a row.
  QTest::keyClick(keyboard(), Qt::Key_Space);
  QTest::keyClick(keyboard(), Qt::Key_Escape);
  EXPECT_TRUE(w.isVisible());
  // No frames file exists, so neither the refused OK nor the keys typed since have written
  // anything.
  EXPECT_FALSE(QFileInfo::exists(ws.J1939_Rec_Frames_File));
  EXPECT_EQ(g->table().cell(2, rec::PGN), u"200");
}

TEST_F(MessageBoxFocus, AfterANoToDeleteTheKeyboardIsBackInTheGrid) {
  Workspace ws;
  ws.Project_Path = dir.path();
  ws.Set_Files();
  TFReceiveJ1939 w(ws, textTable(), boxes);
  showActive(w);
  w.sga->setCurrentCell(3, rec::PGN);
  w.Btn_DelRow->setFocus();
  {
    // Escape answers the delete question with No.
    BoxAnswerer answer(Qt::Key_Escape);
    QTest::mouseClick(w.Btn_DelRow, Qt::LeftButton);
    // The question ends with the number of the row about to be deleted.
    EXPECT_TRUE(answer.text.endsWith(u'3'));
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(keyboard(), w.sga);
  EXPECT_EQ(w.sga->currentRow(), 3);
}

// "300" in the field is refused at OK. The field then gets the keyboard with its whole text
// selected, so typing replaces it.
TEST_F(MessageBoxFocus, AParameterFailureFocusesTheFieldItNames) {
  const QString project = dir.file(QStringLiteral("Demo"));
  QDir().mkpath(project);
  workspace_.Project_Name = QStringLiteral("Demo");
  workspace_.Project_Path = project;
  workspace_.ParGen_File = project + QStringLiteral("/ParGen.xml");
  TFParGen w(workspace_, textTable(), boxes);
  showActive(w);
  auto* field = qobject_cast<QLineEdit*>(w.control(pk::Ethernet_IP1));
  field->setText(QStringLiteral("300"));
  w.Btn_OK->setFocus();
  {
    BoxAnswerer answer;
    QTest::mouseClick(w.Btn_OK, Qt::LeftButton);
    EXPECT_EQ(answer.text, T(576));
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(keyboard(), field);
  EXPECT_EQ(field->selectedText(), u"300");
}

// "a/b" is refused as a project name. The message is the two texts T(105) and T(5014) joined by a
// blank line, and the field keeps the name selected for correction.
TEST_F(MessageBoxFocus, ARefusedProjectNameIsExplainedAndStaysForCorrection) {
  Workspace ws;
  ws.Projects_Path = dir.path();
  TFNew_Project w(ws, textTable(), boxes);
  showActive(w);
  QTest::keyClicks(w.E_New_Proj, QStringLiteral("a/b"));
  {
    BoxAnswerer answer;
    QTest::mouseClick(w.Btn_OK, Qt::LeftButton);
    EXPECT_EQ(answer.text, T(105) + QStringLiteral("\n\n") + T(5014));
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(keyboard(), w.E_New_Proj);
  EXPECT_EQ(w.E_New_Proj->selectedText(), u"a/b");
}

TEST_F(MessageBoxFocus, BoxesSpeakTheUserLanguage) {
  // The German language file replaces the built-in texts until TearDown rebuilds them.
  ASSERT_TRUE(Read_Language_File(textTable(), QStringLiteral(KOLVANE_SOURCE_DIR "/lang/Deutsch.lng"), nullptr));
  QWidget w;
  showActive(w);
  {
    BoxAnswerer answer(Qt::Key_Escape);
    // Escape on a question counts as No, so `question` returns false.
    EXPECT_FALSE(boxes.question(QStringLiteral("?")));
    EXPECT_EQ(answer.buttons, (QStringList{QStringLiteral("Ja"), QStringLiteral("Nein")}));
  }
  {
    BoxAnswerer answer;
    boxes.error(QStringLiteral("!"));
    EXPECT_EQ(answer.buttons, QStringList{QStringLiteral("OK")});
  }
  // Back in the window that was in front.
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &w);
}

}  // namespace
