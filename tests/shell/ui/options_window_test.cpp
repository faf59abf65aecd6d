// The Options window: language pages and flags, picking a language, the check-box rules, OK
// versus Cancel, and the about box.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "text/build_info.h"
#include "text/texts.h"
#include "shell/ui/about_window.h"
#include "shell/ui/options_window.h"
#include "project/workspace.h"
#include "support/test_support.h"

using namespace kv;

namespace {

// Writes a solid 48×32 BMP in `colour`. The ASSERT only ends this helper, not the calling test.
void writeFlag(const QString& path, QColor colour) {
  QImage img(48, 32, QImage::Format_RGB32);
  img.fill(colour);
  ASSERT_TRUE(img.save(path, "BMP"));
}

// Samples the middle pixel of the label's pixmap, which tells apart the solid-colour flags that
// `writeFlag` makes.
QColor centreColour(const QLabel* picture) {
  const QImage img = picture->pixmap().toImage();
  return img.pixelColor(img.width() / 2, img.height() / 2);
}

class OptionsTest : public ::testing::Test {
 protected:
  // The language folder is created inside the temporary folder. `Change_Language` counts switches
  // and calls `Set_Lang`, so the window refreshes its own texts on each switch.
  void SetUp() override {
    ws.Exe_Path = dir.path();
    ws.Language_Path = dir.file("LANGUAGE");
    QDir().mkpath(ws.Language_Path);
    textTable().build();
    win = std::make_unique<TFSoftOptions>(ws, textTable(), msgs.messages);
    win->Change_Language = [this] {
      ++switches;
      win->Set_Lang();
    };
    win->openUrl = [this](const QString& url) { urls << url; };
  }
  void TearDown() override { textTable().build(); }

  QString lang(const QString& file) const { return ws.Language_Path + u'/' + file; }
  // The default content is a single entry with a CRLF line end; the file name is `name` plus
  // ".lng".
  void addLanguage(const QString& name, const QByteArray& content = "STR0 = x\r\n") {
    test::writeFile(lang(name + ".lng"), content);
  }
  // Names shown in the slots, in slot order; hidden slots give nothing.
  QStringList slotNames() const {
    QStringList names;
    for (QLabel* l : win->L_L)
      if (!l->isHidden()) names << l->text();
    return names;
  }

  test::TempDir dir;
  test::ScopedMessages msgs;
  Workspace ws;
  std::unique_ptr<TFSoftOptions> win;
  int switches = 0;
  QStringList urls;
};

// Checks the fixed window size, the button and slot positions, and the texts from the built-in
// table.
TEST_F(OptionsTest, LayoutAndTextsOfTheWindow) {
  win->show();
  EXPECT_EQ(win->size(), QSize(509, 373));
  EXPECT_EQ(win->windowTitle(), "Software Options");
  EXPECT_EQ(win->L_SW_Code->text(), SW_Code);
  EXPECT_EQ(win->Btn_OK->geometry(), QRect(16, 6, 110, 28));
  EXPECT_EQ(win->Btn_Cancel->geometry(), QRect(134, 6, 110, 28));
  EXPECT_EQ(win->PC_Options->tabText(0), "Language");
  EXPECT_EQ(win->PC_Options->tabText(1), "Connection Options");
  EXPECT_EQ(win->PC_Options->tabText(2), "Software Settings");
  EXPECT_EQ(win->PC_Options->currentWidget(), win->TS_Language);
  EXPECT_EQ(win->I_L[1]->pos(), QPoint(26, 94));
  EXPECT_EQ(win->L_L[5]->pos(), QPoint(310, 164));
  EXPECT_EQ(win->Btn_Next->geometry(), QRect(379, 205, 110, 28));
  EXPECT_EQ(win->Btn_Check_Update->geometry(), QRect(36, 78, 204, 28));
  EXPECT_EQ(win->CB_DoubleClick_Auto_Size->pos(), QPoint(12, 39));
  EXPECT_EQ(win->CB_Update->text(), "Check Software Update at Start of Program");
  EXPECT_EQ(win->L_Sel_Lang->text(), "Selected Language : English");
}

TEST_F(OptionsTest, LanguagesFallOnPagesOfSix) {
  // Six slots make a page. Zero languages still give one page, seven give two and thirteen give
  // three, the last of which holds one language.
  const struct {
    int languages;
    QStringList pageLabels;  // one per page
  } cases[] = {
      {0, {"Page 1 / 1"}},
      {6, {"Page 1 / 1"}},
      {7, {"Page 1 / 2", "Page 2 / 2"}},
      {13, {"Page 1 / 3", "Page 2 / 3", "Page 3 / 3"}},
  };
  for (const auto& c : cases) {
    QDir(ws.Language_Path).removeRecursively();
    QDir().mkpath(ws.Language_Path);
    // Every case has a default flag, so a flag is shown exactly when its name is.
    writeFlag(lang("DefaultFlag.bmp"), Qt::gray);
    QStringList all;
    for (int i = 0; i < c.languages; ++i) {
      // Created in reverse, named in mixed case: the list is sorted without regard to case.
      const QString name = QString(i % 2 ? "lang%1" : "Lang%1").arg(c.languages - 1 - i, 2, 10, QChar('0'));
      addLanguage(name);
      all.prepend(name);
    }
    // `FormShow` reads the folder again, so each case sees only its own files.
    win->FormShow();
    EXPECT_EQ(win->L_No_Lang->isHidden(), c.languages > 0) << c.languages;
    const int pages = int(c.pageLabels.size());
    for (int page = 1; page <= pages; ++page) {
      SCOPED_TRACE(QString("%1 languages, page %2").arg(c.languages).arg(page).toStdString());
      EXPECT_EQ(win->Show_Page, page);
      EXPECT_EQ(win->L_Page_Lang->text(), c.pageLabels[page - 1]);
      // Page p shows the entries at 6·(p−1) through 6·p−1. For 13 languages, `mid` clips page 3 to
      // the single last name.
      EXPECT_EQ(slotNames(), all.mid(6 * (page - 1), 6));
      for (int k = 0; k < 6; ++k) EXPECT_EQ(win->I_L[k]->isHidden(), win->L_L[k]->isHidden()) << k;
      EXPECT_EQ(win->Btn_Prev->isHidden(), page == 1);
      EXPECT_EQ(win->Btn_Next->isHidden(), page == pages);
      if (page < pages) QTest::mouseClick(win->Btn_Next, Qt::LeftButton);
    }
    // Past the last page and before the first, the buttons change nothing.
    win->Btn_NextClick(win->Btn_Next);
    EXPECT_EQ(win->Show_Page, pages);
    for (int page = pages; page > 1; --page) QTest::mouseClick(win->Btn_Prev, Qt::LeftButton);
    win->Btn_NextClick(win->Btn_Prev);
    EXPECT_EQ(win->Show_Page, 1);
    EXPECT_EQ(slotNames(), all.mid(0, 6));
  }
}

TEST_F(OptionsTest, EachSlotShowsItsFlagOrTheDefaultFlagOrNoPicture) {
  for (const char* name : {"Alpha", "Beta", "Gamma"}) addLanguage(name);
  // Alpha has its own red flag, Beta has none, and Gamma's flag file cannot be read as an image.
  writeFlag(lang("Alpha.bmp"), Qt::red);
  test::writeFile(lang("Gamma.bmp"), "not a picture");

  win->FormShow();  // no default flag
  EXPECT_FALSE(win->I_L[0]->isHidden());
  EXPECT_EQ(centreColour(win->I_L[0]), QColor(Qt::red));
  EXPECT_TRUE(win->I_L[1]->isHidden());
  EXPECT_TRUE(win->I_L[2]->isHidden());

  writeFlag(lang("DefaultFlag.bmp"), Qt::blue);
  // With a blue default flag, Beta and the unreadable Gamma both show it, while Alpha keeps its
  // own red one.
  win->FormShow();
  EXPECT_EQ(centreColour(win->I_L[0]), QColor(Qt::red));
  for (int k : {1, 2}) {
    EXPECT_FALSE(win->I_L[k]->isHidden()) << k;
    EXPECT_EQ(centreColour(win->I_L[k]), QColor(Qt::blue)) << k;
  }
}

TEST_F(OptionsTest, PickingALanguageSwitchesAtOnceButStoresOnlyOnOk) {
  for (const char* name : {"Deutsch", "Italiano"}) addLanguage(name);
  // The value between the ¶ marks, trailing space included, becomes the label's prefix, as "Lingua
  // scelta : Italiano" shows.
  test::writeFile(lang("Italiano.lng"), "STR300 = Opzioni\r\nSTR304 = ¶Lingua scelta : ¶\r\n");
  win->show();
  ASSERT_EQ(slotNames(), (QStringList{"Deutsch", "Italiano"}));

  // No: nothing changes.
  msgs.messages.answers = {false};
  // With No, the question is asked, but the switch count and the texts stay as they were.
  QTest::mouseClick(win->L_L[1], Qt::LeftButton);
  EXPECT_EQ(msgs.messages.last(), "Do you want to change the Language from English to Italiano?");
  EXPECT_EQ(switches, 0);
  EXPECT_EQ(T(300), "Software Options");

  // Yes on the flag: every window switches, the window shows the language in use.
  msgs.messages.answers = {true};
  // Clicking the flag asks and switches just as clicking the name does.
  QTest::mouseClick(win->I_L[1], Qt::LeftButton);
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(T(300), "Opzioni");
  EXPECT_EQ(win->windowTitle(), "Opzioni");
  EXPECT_EQ(win->L_Sel_Lang->text(), "Lingua scelta : Italiano");
  EXPECT_EQ(win->Language_In_Use, "Italiano");
  // The language in use changes at once, but the stored one stays English until OK.
  EXPECT_EQ(ws.Language_Name, "English");

  // Back to a language without those entries: nothing of the first stays behind.
  msgs.messages.answers = {true};
  // Deutsch defines only STR0, so T(300) goes back to the built-in text instead of keeping the
  // Italian one.
  QTest::mouseClick(win->L_L[0], Qt::LeftButton);
  EXPECT_EQ(msgs.messages.last(), "Do you want to change the Language from Italiano to Deutsch?");
  EXPECT_EQ(T(300), "Software Options");
  EXPECT_EQ(win->L_Sel_Lang->text(), "Selected Language : Deutsch");

  // Cancel keeps the stored English, and the next show starts from it.
  win->Btn_Cancel->click();
  EXPECT_EQ(ws.Language_Name, "English");
  win->show();  // the next showing starts from the stored language
  EXPECT_EQ(win->Language_In_Use, "English");

  msgs.messages.answers = {true};
  QTest::mouseClick(win->L_L[1], Qt::LeftButton);
  win->Btn_OK->click();
  EXPECT_EQ(win->result(), QDialog::Accepted);
  EXPECT_EQ(ws.Language_Name, "Italiano");
}

TEST_F(OptionsTest, ALanguageFileThatVanishedBeforeTheClickGivesEnglish) {
  // The file is listed at show and removed before the click, so switching to it must fall back to
  // English.
  addLanguage("Italiano", "STR300 = Opzioni\r\n");
  win->show();
  QFile::remove(lang("Italiano.lng"));
  msgs.messages.answers = {true};
  QTest::mouseClick(win->L_L[0], Qt::LeftButton);
  EXPECT_EQ(T(300), "Software Options");
  EXPECT_EQ(win->Language_In_Use, "English");
  EXPECT_EQ(win->L_Sel_Lang->text(), "Selected Language : English");
}

TEST_F(OptionsTest, TheLanguageSwitchKeepsThePageOnShow) {
  // Nine calls write eight files, L0 to L7, with L7 rewritten to hold only STR305. Page 2 holds L6
  // and L7, and slot 1 there is L7.
  for (int i = 0; i < 8; ++i) addLanguage(QString("L%1").arg(i));
  addLanguage("L7", "STR305 = ¶Seite ¶\r\n");
  win->show();
  QTest::mouseClick(win->Btn_Next, Qt::LeftButton);
  msgs.messages.answers = {true};
  QTest::mouseClick(win->L_L[1], Qt::LeftButton);
  // After the switch, the page label is in the new language and the window stays on page 2.
  EXPECT_EQ(win->L_Page_Lang->text(), "Seite 2 / 2");
  EXPECT_EQ(slotNames(), (QStringList{"L6", "L7"}));
}

TEST_F(OptionsTest, CheckBoxRules) {
  // The update box is enabled only while the Internet box is checked. The check button needs both
  // boxes checked.
  const struct {
    bool internet, update;
    bool updateEnabled, checkEnabled;
  } cases[] = {
      {false, false, false, false},
      {false, true, false, false},  // the update box keeps its check while disabled
      {true, false, true, false},
      {true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.internet << c.update);
    ws.enable_internet = c.internet;
    ws.enable_update = c.update;
    win->FormShow();
    EXPECT_EQ(win->CB_En_Con->isChecked(), c.internet);
    EXPECT_EQ(win->CB_Update->isChecked(), c.update);
    EXPECT_EQ(win->CB_Update->isEnabled(), c.updateEnabled);
    EXPECT_EQ(win->Btn_Check_Update->isEnabled(), c.checkEnabled);
  }

  // Both on, then the Internet box is cleared by the user.
  ws.enable_internet = ws.enable_update = true;
  win->show();
  win->PC_Options->setCurrentWidget(win->TS_Con_Options);
  // Clearing the Internet box disables the update box but leaves it checked, which matters at OK
  // below.
  QTest::mouseClick(win->CB_En_Con, Qt::LeftButton);
  EXPECT_FALSE(win->CB_Update->isEnabled());
  EXPECT_TRUE(win->CB_Update->isChecked());
  EXPECT_FALSE(win->Btn_Check_Update->isEnabled());
  QTest::mouseClick(win->CB_En_Con, Qt::LeftButton);
  EXPECT_TRUE(win->Btn_Check_Update->isEnabled());
  QTest::mouseClick(win->CB_Update, Qt::LeftButton);
  EXPECT_FALSE(win->Btn_Check_Update->isEnabled());
  QTest::mouseClick(win->CB_Update, Qt::LeftButton);
  // This leaves the update box checked and the Internet box cleared, so OK stores exactly that.
  QTest::mouseClick(win->CB_En_Con, Qt::LeftButton);
  win->Btn_OK->click();
  EXPECT_FALSE(ws.enable_internet);
  EXPECT_TRUE(ws.enable_update);  // stored as it stands, though disabled
}

TEST_F(OptionsTest, OkStoresEveryChoiceCancelNone) {
  // The update box is clicked first, while it is still enabled, since a click on a disabled check
  // box does nothing. From the stored state this flips all four choices.
  const auto flip = [this] {
    win->show();
    win->CB_Update->click();  // while the Internet box still enables it
    win->CB_En_Con->click();
    win->CB_Soft_Set_Jump_Table->click();
    win->CB_DoubleClick_Auto_Size->click();
  };
  ws.enable_internet = true;
  ws.enable_jump_field_tables = true;
  flip();
  win->Btn_Cancel->click();
  EXPECT_EQ(win->result(), QDialog::Rejected);
  EXPECT_TRUE(ws.enable_internet && !ws.enable_update && ws.enable_jump_field_tables && !ws.Double_Click_Auto_Size);
  // The next showing starts from the stored state, not from the cancelled one.
  win->show();
  EXPECT_TRUE(win->CB_En_Con->isChecked());
  EXPECT_FALSE(win->CB_DoubleClick_Auto_Size->isChecked());
  win->Btn_Cancel->click();

  flip();
  // OK stores all four flipped choices, the reverse of the state after Cancel.
  win->Btn_OK->click();
  EXPECT_EQ(win->result(), QDialog::Accepted);
  EXPECT_TRUE(!ws.enable_internet && ws.enable_update && !ws.enable_jump_field_tables && ws.Double_Click_Auto_Size);
}

TEST(AboutBox, FixedTextsAndTheHomePage) {
  textTable().build();
  // The about box uses the built-in texts and fixed geometry.
  TFAbout about;
  QStringList urls;
  about.openUrl = [&](const QString& url) { urls << url; };
  about.show();
  EXPECT_EQ(about.size(), QSize(425, 148));
  EXPECT_EQ(about.Label1->text(), "Software Kolvane ");
  EXPECT_EQ(about.Label2->text(), SW_Desc);
  EXPECT_EQ(about.Label9->text(), "CF52807");
  EXPECT_EQ(about.Label10->text(), "1.104");
  EXPECT_EQ(about.Label12->text(), "DM52807");
  EXPECT_EQ(about.Image2->geometry(), QRect(32, 24, 81, 81));
  EXPECT_EQ(about.LbButton1->geometry(), QRect(32, 115, 81, 22));
  EXPECT_LE(about.Label4->geometry().right(), 425);  // the address is shown whole
  // The picture and the address label both hand the same home page URL to `openUrl`.
  QTest::mouseClick(about.Image2, Qt::LeftButton);
  QTest::mouseClick(about.Label4, Qt::LeftButton);
  EXPECT_EQ(urls, QStringList(2, Maker_Web_Server + "/HOME/default.asp?frompg=CF52807"));
  // The button closes the box as accepted.
  about.LbButton1->click();
  EXPECT_EQ(about.result(), QDialog::Accepted);
}

}  // namespace
