/*
 * Tests the Workspace's folders, its settings file Kolvane.xml, the list of step files, and the
 * project folder rules. Settings are written with Save_Setting and read back with readSettings,
 * either into the same object or into a fresh Workspace prepared on the same folder. Hand-written
 * files show how reading treats missing, malformed or unexpected values: each one falls back to
 * its default on its own. Project names are checked as plain folder names before createProject or
 * activateProject touches PROJECTS.
 */
#include <QDir>
#include <QFileInfo>
#include <QSize>
#include <gtest/gtest.h>

#include "project/workspace.h"
#include "support/test_support.h"

using namespace kv;

namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void.
Workspace prepared(const test::TempDir& dir) {
  Workspace ws;
  EXPECT_TRUE(ws.prepareFolders(dir.path()));
  return ws;
}

}  // namespace

TEST(Workspace, FirstStartCreatesFoldersAndTakesDefaults) {
  test::TempDir dir;
  Workspace ws = prepared(dir);
  for (const char* f : {"MASTER", "PROJECTS", "LANGUAGE"}) EXPECT_TRUE(QFileInfo(dir.file(f)).isDir()) << f;
  // With no settings file, readSettings returns an empty message and the defaults below stay in
  // place.
  EXPECT_EQ(ws.readSettings(), QString());
  EXPECT_EQ(ws.Project_Name, QString());
  EXPECT_EQ(ws.Last_IP_Address, "192.168.2.205");
  EXPECT_EQ(ws.Language_Name, "English");
  EXPECT_FALSE(ws.enable_internet || ws.enable_update || ws.enable_jump_field_tables || ws.Double_Click_Auto_Size);

  ASSERT_TRUE(ws.Save_Setting());
  // Pins the exact bytes: fixed group order, an empty project as a self-closing element, flags
  // written as 0 or 1, and no declaration or trailing newline.
  EXPECT_EQ(test::readFile(dir.file("Kolvane.xml")),
            QByteArray("<Conf_Settings><lastproj><projectname/></lastproj>"
                       "<lastipadd><ipaddress>192.168.2.205</ipaddress></lastipadd>"
                       "<lastlang><language>English</language></lastlang>"
                       "<lastinternet><enable_internet>0</enable_internet><enable_update>0</enable_update>"
                       "<enable_jump_field_tables>0</enable_jump_field_tables>"
                       "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet>"
                       "</Conf_Settings>"));
}

TEST(Workspace, SettingsRoundTrip) {
  test::TempDir dir;
  Workspace ws = prepared(dir);
  ws.Project_Name = " Plant 7 ";  // kept as it stands, blanks included
  ws.Last_IP_Address = "10.0.0.9";
  ws.Language_Name = "Italiano";
  ws.enable_internet = true;
  ws.Double_Click_Auto_Size = true;
  ASSERT_TRUE(ws.Save_Setting());

  // A fresh Workspace on the same folder proves the values come from the file, not from the object
  // that saved them.
  Workspace back = prepared(dir);
  back.readSettings();
  EXPECT_EQ(back.Project_Name, " Plant 7 ");
  EXPECT_EQ(back.Last_IP_Address, "10.0.0.9");
  EXPECT_EQ(back.Language_Name, "Italiano");
  EXPECT_TRUE(back.enable_internet);
  EXPECT_FALSE(back.enable_update);
  EXPECT_FALSE(back.enable_jump_field_tables);
  EXPECT_TRUE(back.Double_Click_Auto_Size);
}

// One hand-written settings file and the values reading must produce from it.
struct SettingsCase {
  const char* name;
  const char* file;
  const char* project;
  const char* address;
  const char* language;
  bool internet, update;
};

class SettingsReading : public ::testing::TestWithParam<SettingsCase> {};

// Each value falls back to its own default when its element is missing, so one bad part does not
// lose the others.
TEST_P(SettingsReading, EachValueOnItsOwn) {
  const SettingsCase& c = GetParam();
  test::TempDir dir;
  Workspace ws = prepared(dir);
  test::writeFile(dir.file("Kolvane.xml"), c.file);
  ws.readSettings();
  EXPECT_EQ(ws.Project_Name, QString::fromUtf8(c.project));
  EXPECT_EQ(ws.Last_IP_Address, QString::fromUtf8(c.address));
  EXPECT_EQ(ws.Language_Name, QString::fromUtf8(c.language));
  EXPECT_EQ(ws.enable_internet, c.internet);
  EXPECT_EQ(ws.enable_update, c.update);
}

// A flag is set only by text that is exactly "1": "true" and " 1" leave it false. The root
// element's name is not checked, and a declaration may come first. Text is not trimmed, and an
// empty language element gives an empty name, not English. Files that are not well formed, or not
// XML at all, leave every default in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsReading,
    ::testing::Values(SettingsCase{"NoInternetGroup",
                                   "<Conf_Settings><lastproj><projectname>P</projectname></lastproj>"
                                   "<lastipadd><ipaddress>1.2.3.4</ipaddress></lastipadd>"
                                   "<lastlang><language>Deutsch</language></lastlang></Conf_Settings>",
                                   "P", "1.2.3.4", "Deutsch", false, false},
                      SettingsCase{"FlagsOnlyForExactlyOne",
                                   "<X><lastinternet><enable_internet>true</enable_internet>"
                                   "<enable_update> 1</enable_update></lastinternet></X>",
                                   "", "192.168.2.205", "English", false, false},
                      SettingsCase{"RootNameNotChecked",
                                   "<Other><lastinternet><enable_internet>1</enable_internet>"
                                   "<enable_update>1</enable_update></lastinternet></Other>",
                                   "", "192.168.2.205", "English", true, true},
                      SettingsCase{"DeclarationBeforeRoot",
                                   "<?xml version=\"1.0\"?>\n<Conf_Settings><lastproj><projectname>P</projectname>"
                                   "</lastproj></Conf_Settings>",
                                   "P", "192.168.2.205", "English", false, false},
                      SettingsCase{"TextNotTrimmed",
                                   "<C><lastipadd><ipaddress> 10.1.1.1 </ipaddress></lastipadd>"
                                   "<lastlang><language/></lastlang></C>",
                                   "", " 10.1.1.1 ", "", false, false},
                      SettingsCase{"NotWellFormed", "<Conf_Settings><lastproj>", "", "192.168.2.205", "English", false,
                                   false},
                      SettingsCase{"Binary", "\x01\x02\xff\xfe garbage", "", "192.168.2.205", "English", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Workspace, WindowSizesAndColumnWidthsComeBack) {
  test::TempDir dir;
  Workspace ws = prepared(dir);
  // A window entry is keyed by its name and holds width, height, and a list of widths for each
  // named column group.
  ws.Window_Looks[QStringLiteral("TFReceiveJ1939")] = {900, 420, {{QStringLiteral("sga"), {44, 70, 0, 120}}}};
  ws.Window_Looks[QStringLiteral("TFMQTT_Set_Topic")] = {
      1200, 500, {{QStringLiteral("ACG_Pub"), {44, 180}}, {QStringLiteral("ACG_Sub"), {44, 270}}}};
  ASSERT_TRUE(ws.Save_Setting());
  // The group is written last, with windows in name order. The size is written as "width height"
  // and each column list as numbers separated by blanks.
  EXPECT_TRUE(test::readFile(dir.file("Kolvane.xml"))
                  .contains("<lastwindows><TFMQTT_Set_Topic><size>1200 500</size><ACG_Pub>44 180</ACG_Pub>"
                            "<ACG_Sub>44 270</ACG_Sub></TFMQTT_Set_Topic><TFReceiveJ1939><size>900 420</size>"
                            "<sga>44 70 0 120</sga></TFReceiveJ1939></lastwindows></Conf_Settings>"));
  Workspace back = prepared(dir);
  back.readSettings();
  ASSERT_EQ(back.Window_Looks.size(), 2u);
  const Workspace::WindowLook& rx = back.Window_Looks[QStringLiteral("TFReceiveJ1939")];
  EXPECT_EQ(QSize(rx.width, rx.height), QSize(900, 420));
  EXPECT_EQ(rx.columns.at(QStringLiteral("sga")), QList<int>({44, 70, 0, 120}));
  EXPECT_EQ(back.Window_Looks[QStringLiteral("TFMQTT_Set_Topic")].columns.at(QStringLiteral("ACG_Sub")),
            QList<int>({44, 270}));

  // What cannot be read is left out, the rest is kept; a file without the group has none.
  test::writeFile(dir.file("Kolvane.xml"),
                  "<Conf_Settings><lastlang><language>Deutsch</language></lastlang><lastwindows>"
                  "<A><size>900</size><sga>1 x 3</sga><g2>10 20</g2></A>"
                  "<B><size>-5 300</size><sga>99999 1</sga></B>"
                  "<C><size>640 480</size></C>"
                  "</lastwindows></Conf_Settings>");
  back.readSettings();
  EXPECT_EQ(back.Language_Name, "Deutsch");
  ASSERT_EQ(back.Window_Looks.size(), 2u);
  // A width of 0 shows the size was left unread while the window itself was kept.
  EXPECT_EQ(back.Window_Looks[QStringLiteral("A")].width, 0);
  EXPECT_EQ(back.Window_Looks[QStringLiteral("A")].columns.size(), 1u);
  EXPECT_EQ(back.Window_Looks[QStringLiteral("A")].columns[QStringLiteral("g2")], QList<int>({10, 20}));
  EXPECT_EQ(back.Window_Looks[QStringLiteral("C")].height, 480);
  test::writeFile(dir.file("Kolvane.xml"),
                  "<Conf_Settings><lastlang><language>Deutsch</language></lastlang></Conf_Settings>");
  // Reading replaces the window entries rather than merging them, so a file without the group
  // leaves none.
  back.readSettings();
  EXPECT_TRUE(back.Window_Looks.empty());
}

TEST(Workspace, MalformedSettingsAreReportedNotFatal) {
  test::TempDir dir;
  Workspace ws = prepared(dir);
  test::writeFile(dir.file("Kolvane.xml"), "<Conf_Settings>");
  // A broken file gives a message naming Kolvane.xml instead of throwing or aborting.
  EXPECT_TRUE(ws.readSettings().contains("Kolvane.xml"));
}

// Set_Files only joins names to Project_Path. It needs no prepared folders, and its order fixes
// which index belongs to which step.
TEST(Workspace, SetFilesInOrder) {
  Workspace ws;
  ws.Project_Path = "/w/PROJECTS/P";
  ws.Set_Files();
  ASSERT_EQ(ws.Step_Files.size(), 25);
  EXPECT_EQ(ws.Step_Files.first(), "/w/PROJECTS/P/ParGen.xml");
  EXPECT_EQ(ws.Step_Files[2], "/w/PROJECTS/P/M_Bus.xml");
  EXPECT_EQ(ws.Step_Files[13], "/w/PROJECTS/P/J1939_Rec_Frames.xml");
  EXPECT_EQ(ws.Step_Files.last(), "/w/PROJECTS/P/BACnet_Master_Access.xml");
  EXPECT_EQ(ws.ParGen_File, "/w/PROJECTS/P/ParGen.xml");
  EXPECT_EQ(ws.MQTT_Set_Topic_File, "/w/PROJECTS/P/MQTT_Set_Topic.xml");
  EXPECT_EQ(ws.J1939_Rec_Frames_File, "/w/PROJECTS/P/J1939_Rec_Frames.xml");
  EXPECT_EQ(ws.J1939_Send_Frames_File, "/w/PROJECTS/P/J1939_Send_Frames.xml");
}

// Accepts non-ASCII and a leading dash. Rejects empty and dot-only names, both path separators,
// characters Windows reserves, a trailing dot or blank, and control characters such as tab.
TEST(Projects, NamesMustBePlainFolderNames) {
  for (const char* good : {"Plant 7", "a.b", "Ünïcödé", "-x", "x y z"})
    EXPECT_TRUE(isPlainFolderName(QString::fromUtf8(good))) << good;
  for (const char* bad :
       {"", ".", "..", "a/b", "a\\b", "../x", "a:b", "a*", "a?", "a|b", "a\"b", "<a>", "ends.", "ends ", "tab\there"})
    EXPECT_FALSE(isPlainFolderName(QString::fromUtf8(bad))) << bad;
}

// createProject makes the folder with a bin subfolder, makes it the current project, and sets the
// file paths from it.
TEST(Projects, CreateRefusesExistingNamesInAnyLetterCase) {
  test::TempDir dir;
  Workspace ws = prepared(dir);
  EXPECT_EQ(createProject(ws, "Demo"), NewProjectResult::Created);
  EXPECT_TRUE(QFileInfo(dir.file("PROJECTS/Demo/bin")).isDir());
  EXPECT_EQ(ws.Project_Name, "Demo");
  EXPECT_EQ(ws.ParGen_File, dir.file("PROJECTS/Demo/ParGen.xml"));
  EXPECT_EQ(createProject(ws, "Demo"), NewProjectResult::Exists);
  // The existence check ignores letter case, so "DEMO" collides with "Demo".
  EXPECT_EQ(createProject(ws, "DEMO"), NewProjectResult::Exists);
  // An empty name has its own result, separate from a name that is not a plain folder name.
  EXPECT_EQ(createProject(ws, ""), NewProjectResult::Empty);
  EXPECT_EQ(createProject(ws, ".."), NewProjectResult::Invalid);
  EXPECT_EQ(createProject(ws, "../outside"), NewProjectResult::Invalid);
  // The rejected "../outside" must not have created anything beside PROJECTS.
  EXPECT_FALSE(QFileInfo::exists(dir.file("outside")));
}

// activateProject accepts only a folder directly under PROJECTS. Any other name clears both the
// project name and path.
TEST(Projects, ActivateOnlyExistingPlainFolders) {
  test::TempDir dir;
  Workspace ws = prepared(dir);
  QDir().mkpath(dir.file("PROJECTS/A"));
  test::writeFile(dir.file("PROJECTS/file.txt"), "x");
  ws.activateProject("A");
  EXPECT_EQ(ws.Project_Path, dir.file("PROJECTS/A"));
  ws.activateProject("Gone");
  EXPECT_TRUE(ws.Project_Name.isEmpty() && ws.Project_Path.isEmpty());
  ws.activateProject("..");
  EXPECT_TRUE(ws.Project_Path.isEmpty());
  ws.activateProject("file.txt");
  EXPECT_TRUE(ws.Project_Path.isEmpty());
  // Plain files in PROJECTS are not listed as projects.
  EXPECT_EQ(listProjects(ws), QStringList{"A"});
}
