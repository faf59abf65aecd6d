/*
 * Checks the main window in a scratch folder: its layout, first start, and which buttons need an
 * active project. It also covers the New and Open project windows, Options, writing the settings
 * at close, and the home page link. The fixture's start() builds the main window with real New,
 * Open, Options and About windows as its children. It replaces execModal so each dialog is
 * recorded in `opened` and answered by onModal, or Rejected when onModal is not set. openUrl only
 * collects the address in `urls`. Tests call start() again to stand for a restart after changing
 * files or settings.
 */
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "text/texts.h"
#include "shell/ui/about_window.h"
#include "app/main_window.h"
#include "shell/ui/options_window.h"
#include "shell/ui/project_windows.h"
#include "project/workspace.h"
#include "support/test_support.h"

using namespace kv;

namespace {

// A main window in a scratch workspace whose modal windows are recorded instead of shown.
// Project windows are real; the other step windows are plain dialogs standing in for them.
class MainWindowTest : public ::testing::Test {
 protected:
  // Can be called more than once. Assigning a new window to `win` deletes the old one, and Qt
  // deletes the dialogs parented to it along with it.
  void start() {
    win = std::make_unique<TFKolvanoFirmWare>(ws, textTable(), msgs.messages, dir.path());
    newProject = new TFNew_Project(ws, textTable(), msgs.messages, win.get());
    openConf = new TFOpenConf(ws, textTable(), win.get());
    options = new TFSoftOptions(ws, textTable(), msgs.messages, win.get());
    about = new TFAbout(win.get());
    TFKolvanoFirmWare::Windows w;
    w.newProject = newProject;
    w.openConf = openConf;
    w.options = options;
    w.about = about;
    win->setWindows(w);
    // The dialog is recorded before onModal runs, so `opened` keeps the order in which the windows
    // were asked for, even when onModal answers Accepted.
    win->execModal = [this](QDialog* d) {
      opened << d;
      return onModal ? onModal(d) : int(QDialog::Rejected);
    };
    win->openUrl = [this](const QString& url) { urls << url; };
  }

  test::TempDir dir;
  test::ScopedMessages msgs;
  Workspace ws;
  std::unique_ptr<TFKolvanoFirmWare> win;
  TFNew_Project* newProject = nullptr;
  TFOpenConf* openConf = nullptr;
  TFSoftOptions* options = nullptr;
  TFAbout* about = nullptr;
  QList<QDialog*> opened;
  QStringList urls;
  std::function<int(QDialog*)> onModal;
};

}  // namespace

TEST_F(MainWindowTest, LayoutOfTheWindow) {
  start();
  EXPECT_EQ(win->size(), QSize(694, 484));
  EXPECT_EQ(win->windowTitle(), "Torvel - Configurator CF52807 - J1939 / MQTT ");
  EXPECT_EQ(win->L_SW_Code->text(), "CF52807");
  EXPECT_EQ(win->L_SW_Desc->text(), "J1939 / MQTT - Converter");
  EXPECT_EQ(win->Btn_CreateBin->geometry(), QRect(80, 332, 170, 36));
  EXPECT_EQ(win->Btn_Open->geometry(), QRect(258, 112, 170, 36));
  EXPECT_EQ(win->Btn_Close->geometry(), QRect(632, 8, 50, 50));
  EXPECT_EQ(win->Shape1->geometry(), QRect(10, 383, 674, 1));
  EXPECT_EQ(win->L_Step[5]->pos(), QPoint(16, 348));
  EXPECT_EQ(win->L_Torvel->pos(), QPoint(565, 348));
  EXPECT_EQ(win->Btn_CAN_Rec_Frame->text(), "Receive Frames");
  EXPECT_EQ(win->Btn_CAN_Send_Frame->toolTip(), "Set the J1939 Send Frames Rules");
  win->show();
  // Of the eight step labels, only the first six (k = 0 to 5) are shown.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(win->L_Step[k]->isVisible(), k < 6) << k;
  EXPECT_FALSE(win->LL_Update->isVisible());
}

TEST_F(MainWindowTest, FirstStartInAnEmptyFolder) {
  start();
  for (const char* f : {"MASTER", "PROJECTS", "LANGUAGE"}) EXPECT_TRUE(QFileInfo(dir.file(f)).isDir());
  EXPECT_EQ(win->L_Name_Conf->text(), "None Configuration Opened ");
  EXPECT_EQ(win->L_Name_Conf_L2->text(), "Use Step1 to open or create new configuration");
  EXPECT_FALSE(win->Timer_Update->isActive());
  win->close();
  // With no active project, closing writes the settings with an empty projectname element.
  EXPECT_TRUE(test::readFile(dir.file("Kolvane.xml")).contains("<projectname/>"));
  EXPECT_TRUE(msgs.messages.shown.isEmpty());
}

TEST_F(MainWindowTest, StepsNeedAProject) {
  start();
  // Each of these five buttons, pressed with no project, must show exactly one error with the
  // invalid-project text and open no window.
  for (QPushButton* b : {win->Btn_Prm_Gen, win->Btn_MQTT_Set_Topic, win->Btn_CAN_Rec_Frame, win->Btn_CAN_Send_Frame,
                         win->Btn_CreateBin}) {
    msgs.messages.clear();
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_EQ(msgs.messages.shown.size(), 1) << b->objectName().toStdString();
    EXPECT_EQ(msgs.messages.shown[0].kind, ScriptedMessages::Kind::Error);
    EXPECT_EQ(msgs.messages.shown[0].text, "Error! Project not Valid");
  }
  EXPECT_TRUE(opened.isEmpty());
  // New, Open, Information and Options work without a project.
  msgs.messages.clear();
  for (QPushButton* b : {win->Btn_New, win->Btn_Open, win->Btn_Info, win->Btn_Opz})
    QTest::mouseClick(b, Qt::LeftButton);
  // The order matches the click order: New, Open, Information, Options.
  EXPECT_EQ(opened, (QList<QDialog*>{newProject, openConf, about, options}));
  EXPECT_TRUE(msgs.messages.shown.isEmpty());
}

// A project named in the settings but missing under PROJECTS is not activated, and the label shows
// T(9). Once the settings name an existing folder, a restart activates it.
TEST_F(MainWindowTest, ProjectOfTheSettingsThatNoLongerExists) {
  ws.prepareFolders(dir.path());
  ws.Project_Name = "Gone";
  ws.Save_Setting();
  QDir().mkpath(dir.file("PROJECTS/Here"));
  start();
  EXPECT_TRUE(ws.Project_Path.isEmpty());
  EXPECT_EQ(win->L_Name_Conf->text(), T(9));

  ws.Project_Name = "Here";
  ws.Save_Setting();
  start();
  EXPECT_EQ(ws.Project_Path, dir.file("PROJECTS/Here"));
  EXPECT_EQ(win->L_Name_Conf->text(), "Opened Configuration of the Converter : ");
  EXPECT_EQ(win->L_Name_Conf_L2->text(), "Here");
}

TEST_F(MainWindowTest, MalformedSettingsAreToldAndDefaultsUsed) {
  test::writeFile(dir.file("Kolvane.xml"), "<Conf_Settings><lastproj>");
  start();
  win->show();
  // The message about unreadable settings appears only after the window is shown, so a short wait
  // lets it through. Last_IP_Address keeps its default.
  QTest::qWait(20);
  ASSERT_EQ(msgs.messages.shown.size(), 1);
  EXPECT_TRUE(msgs.messages.last().contains("Kolvane.xml"));
  EXPECT_EQ(ws.Last_IP_Address, "192.168.2.205");
}

TEST_F(MainWindowTest, NewProjectWindow) {
  start();
  QDir().mkpath(dir.file("PROJECTS/Existing"));
  // The window's own OK handling, run as the modal window would.
  QStringList names = {"", "Existing", "EXISTING", "..", "a/b", "x\\y", "Good"};
  // A refused name is followed by the rules a name must keep.
  const QString refused = T(105) + "\n\n" + T(5014);
  QStringList expected = {T(107), T(106), T(106), refused, refused, refused};
  onModal = [&](QDialog* d) {
    EXPECT_EQ(d, newProject);
    newProject->show();
    for (const QString& n : names) {
      newProject->E_New_Proj->setText(n);
      QTest::keyClick(newProject->E_New_Proj, Qt::Key_Return);
      // Stops at the first accepted name. After a refusal, the window stays open and keeps the
      // typed text.
      if (newProject->result() == QDialog::Accepted) break;
      EXPECT_TRUE(newProject->isVisible()) << "window stays open after " << n.toStdString();
      EXPECT_EQ(newProject->E_New_Proj->text(), n);
    }
    return newProject->result();
  };
  QTest::mouseClick(win->Btn_New, Qt::LeftButton);
  EXPECT_EQ(msgs.messages.texts(), expected);
  EXPECT_EQ(ws.Project_Name, "Good");
  EXPECT_TRUE(QFileInfo(dir.file("PROJECTS/Good/bin")).isDir());
  EXPECT_EQ(win->L_Name_Conf_L2->text(), "Good");
  // The refused "a/b" must not have created any folder on the way.
  EXPECT_FALSE(QFileInfo::exists(dir.file("PROJECTS/a")));
  // Creating a project does not write the settings.
  EXPECT_FALSE(QFileInfo::exists(dir.file("Kolvane.xml")));
}

TEST_F(MainWindowTest, OpenWindowPreselectsAndOpens) {
  start();
  QDir().mkpath(dir.file("PROJECTS/Alpha"));
  QDir().mkpath(dir.file("PROJECTS/Beta"));
  test::writeFile(dir.file("PROJECTS/notes.txt"), "not a project");
  // Preselection ignores letter case, so "BETA" selects the folder "Beta". notes.txt is a file, so
  // the list holds only the two folders.
  ws.Project_Name = "BETA";  // letter case differs from the folder
  openConf->show();
  EXPECT_EQ(openConf->ListBox1->count(), 2);
  EXPECT_EQ(openConf->Name_Conf, "Beta");
  openConf->hide();

  // Showing the window makes it preselect "Beta" from Project_Name. Accepting then activates that
  // project and sets its ParGen path.
  onModal = [&](QDialog*) {
    openConf->show();
    return int(QDialog::Accepted);
  };
  QTest::mouseClick(win->Btn_Open, Qt::LeftButton);
  EXPECT_EQ(ws.Project_Name, "Beta");
  EXPECT_EQ(ws.Project_Path, dir.file("PROJECTS/Beta"));
  EXPECT_EQ(ws.ParGen_File, dir.file("PROJECTS/Beta/ParGen.xml"));
  EXPECT_EQ(win->L_Name_Conf_L2->text(), "Beta");

  // Cancel changes nothing.
  onModal = [&](QDialog*) { return int(QDialog::Rejected); };
  // Rejected leaves the workspace project as it was.
  ws.Project_Name = "Beta";
  QTest::mouseClick(win->Btn_Open, Qt::LeftButton);
  EXPECT_EQ(ws.Project_Name, "Beta");
}

// A project folder that is a link leading out of PROJECTS is refused. The single error names the
// link and its canonical target in native separators. The active project stays Alpha.
TEST_F(MainWindowTest, AProjectFolderThatLinksOutOfProjectsIsNotOpened) {
  start();
  test::TempDir elsewhere;
  QDir().mkpath(dir.file("PROJECTS/Alpha"));
  ASSERT_TRUE(QFile::link(elsewhere.path(), dir.file("PROJECTS/Linked")));
  ws.Project_Name = "Alpha";
  ws.Project_Path = dir.file("PROJECTS/Alpha");
  onModal = [&](QDialog*) {
    openConf->show();
    openConf->Name_Conf = "Linked";
    return int(QDialog::Accepted);
  };
  QTest::mouseClick(win->Btn_Open, Qt::LeftButton);
  ASSERT_EQ(msgs.messages.shown.size(), 1);
  EXPECT_EQ(msgs.messages.shown[0].kind, ScriptedMessages::Kind::Error);
  EXPECT_TRUE(msgs.messages.last().contains(QDir::toNativeSeparators(dir.file("PROJECTS/Linked")) +
                                            QStringLiteral(" is a link to ") +
                                            QDir::toNativeSeparators(QFileInfo(elsewhere.path()).canonicalFilePath())))
      << msgs.messages.last().toStdString();
  EXPECT_EQ(ws.Project_Name, "Alpha");
  EXPECT_EQ(ws.Project_Path, dir.file("PROJECTS/Alpha"));
}

// The active project's folder is removed before Open. Accepting the empty list clears both name
// and path, and the label shows T(10).
TEST_F(MainWindowTest, OpenWithAnEmptyListLeavesNoProject) {
  ws.prepareFolders(dir.path());
  QDir().mkpath(dir.file("PROJECTS/Only"));
  ws.Project_Name = "Only";
  ws.Save_Setting();
  start();
  ASSERT_FALSE(ws.Project_Path.isEmpty());
  QDir(dir.file("PROJECTS/Only")).removeRecursively();
  onModal = [&](QDialog*) {
    openConf->show();
    EXPECT_EQ(openConf->ListBox1->count(), 0);
    return int(QDialog::Accepted);
  };
  QTest::mouseClick(win->Btn_Open, Qt::LeftButton);
  EXPECT_TRUE(ws.Project_Name.isEmpty() && ws.Project_Path.isEmpty());
  EXPECT_EQ(win->L_Name_Conf_L2->text(), T(10));
}

// Cancel writes nothing and starts no update timer, even though the dialog turned both internet
// and update on. OK writes the settings and starts the timer with a 60000 ms interval.
TEST_F(MainWindowTest, OptionsOkSavesAndSetsTheTimerCancelDoesNot) {
  start();
  onModal = [&](QDialog*) {
    ws.enable_internet = ws.enable_update = true;
    return int(QDialog::Rejected);
  };
  QTest::mouseClick(win->Btn_Opz, Qt::LeftButton);
  EXPECT_FALSE(QFileInfo::exists(dir.file("Kolvane.xml")));
  EXPECT_FALSE(win->Timer_Update->isActive());

  onModal = [&](QDialog*) { return int(QDialog::Accepted); };
  QTest::mouseClick(win->Btn_Opz, Qt::LeftButton);
  EXPECT_TRUE(QFileInfo::exists(dir.file("Kolvane.xml")));
  EXPECT_TRUE(win->Timer_Update->isActive());
  EXPECT_EQ(win->Timer_Update->interval(), 60000);
}

// The settings file is removed between the two checks, so the second check proves that the close
// box wrote it again.
TEST_F(MainWindowTest, ClosingWritesTheSettingsEitherWay) {
  start();
  ws.Last_IP_Address = "10.1.2.3";
  QTest::mouseClick(win->Btn_Close, Qt::LeftButton);
  EXPECT_TRUE(test::readFile(dir.file("Kolvane.xml")).contains("10.1.2.3"));

  QFile::remove(dir.file("Kolvane.xml"));
  start();
  ws.Last_IP_Address = "10.9.9.9";
  win->show();
  win->close();  // the close box
  EXPECT_TRUE(test::readFile(dir.file("Kolvane.xml")).contains("10.9.9.9"));
}

// A folder at the settings path makes the write fail. The window still closes, and the failure is
// told once with the file's name.
TEST_F(MainWindowTest, SettingsThatCannotBeWrittenAreToldAtClose) {
  start();
  QDir().mkpath(dir.file("Kolvane.xml"));  // a folder where the file should go
  win->show();
  win->close();
  EXPECT_FALSE(win->isVisible());
  ASSERT_EQ(msgs.messages.shown.size(), 1);
  EXPECT_TRUE(msgs.messages.last().contains("Kolvane.xml"));
}

// A click on the Torvel label passes one address to openUrl, ending in a query that carries the
// software code.
TEST_F(MainWindowTest, HomePageLink) {
  start();
  QTest::mouseClick(win->L_Torvel, Qt::LeftButton);
  ASSERT_EQ(urls.size(), 1);
  EXPECT_TRUE(urls[0].endsWith("/HOME/default.asp?frompg=CF52807")) << urls[0].toStdString();
}
