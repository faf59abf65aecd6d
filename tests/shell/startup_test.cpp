#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "project/workspace.h"
#include "shell/startup.h"
#include "text/texts.h"
#include "support/test_support.h"

using namespace kv;

// The start-up routine runs here without any window: a scratch folder stands for the program's.
class Startup : public ::testing::Test {
 protected:
  void saveSettings(const QString& project, const QString& language) {
    Workspace w;
    ASSERT_TRUE(w.prepareFolders(dir.path()));
    w.Project_Name = project;
    w.Language_Name = language;
    ASSERT_TRUE(w.Save_Setting());
  }

  test::TempDir dir;
  Workspace ws;
  TextTable texts;
};

TEST_F(Startup, FirstStartInAnEmptyFolder) {
  EXPECT_EQ(startWorkspace(ws, texts, dir.path()), QStringList());
  for (const char* f : {"MASTER", "PROJECTS", "LANGUAGE"}) EXPECT_TRUE(QFileInfo(dir.file(f)).isDir()) << f;
  EXPECT_EQ(ws.Language_Name, "English");
  EXPECT_EQ(texts.size(), kTextCount);
  EXPECT_EQ(texts.at(18), "Error! Project not Valid");
  EXPECT_TRUE(ws.Project_Name.isEmpty());
  EXPECT_TRUE(ws.Project_Path.isEmpty());
}

TEST_F(Startup, TheSettingsChooseTheLanguageAndTheProject) {
  saveSettings("Plant", "Italiano");
  ASSERT_TRUE(QDir().mkpath(dir.file("PROJECTS/Plant")));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KOLVANE_SOURCE_DIR "/lang/Italiano.lng"), dir.file("LANGUAGE/Italiano.lng")));

  EXPECT_EQ(startWorkspace(ws, texts, dir.path()), QStringList());
  EXPECT_EQ(ws.Language_Name, "Italiano");
  EXPECT_EQ(texts.at(18), "Errore! Progetto non valido");
  EXPECT_EQ(ws.Project_Name, "Plant");
  EXPECT_EQ(ws.Project_Path, dir.file("PROJECTS/Plant"));
  EXPECT_EQ(ws.ParGen_File, ws.Project_Path + "/" + kParGenFileName);
}

TEST_F(Startup, EachProblemIsToldAndItsDefaultTaken) {
  // Settings that cannot be read: the defaults, English, no project.
  test::writeFile(dir.file("Kolvane.xml"), "<Conf_Settings><lastproj>");
  QStringList problems = startWorkspace(ws, texts, dir.path());
  ASSERT_EQ(problems.size(), 1);
  EXPECT_TRUE(problems[0].contains("Kolvane.xml"));
  EXPECT_TRUE(problems[0].endsWith("\n\nThe default settings are used."));
  EXPECT_EQ(ws.Language_Name, "English");
  EXPECT_TRUE(ws.Project_Path.isEmpty());

  // A language that is not there falls back to English without a word; a project folder that is
  // a link leading out of PROJECTS is not activated, and that is told.
  test::TempDir elsewhere;
  saveSettings("Out", "Klingon");
  ASSERT_TRUE(QFile::link(elsewhere.path(), dir.file("PROJECTS/Out")));
  Workspace again;
  problems = startWorkspace(again, texts, dir.path());
  ASSERT_EQ(problems.size(), 1);
  EXPECT_TRUE(problems[0].contains(elsewhere.path())) << problems[0].toStdString();
  EXPECT_EQ(again.Language_Name, "English");
  EXPECT_TRUE(again.Project_Name.isEmpty());
  EXPECT_TRUE(again.Project_Path.isEmpty());
}

TEST_F(Startup, AFolderThatCannotBeMadeIsTold) {
  // The program's folder is a file: nothing can be created in it.
  test::writeFile(dir.file("plain"), "x");
  const QStringList problems = startWorkspace(ws, texts, dir.file("plain"));
  ASSERT_FALSE(problems.isEmpty());
  EXPECT_TRUE(problems[0].contains("plain")) << problems[0].toStdString();
  EXPECT_EQ(texts.at(18), "Error! Project not Valid");
}
