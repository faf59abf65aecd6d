// The compile driver: both bank files or none.
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "compiler/compile_driver.h"
#include "project_fixture.h"

using namespace kv;
using namespace kv::test;

// Compiles to disk twice and checks that both files equal the in-memory images, and that the
// second run writes the same bytes.
TEST(CompileDriver, WritesBothBankFilesReproducibly) {
  ProjectFolder p;
  p.parGen({{"MQTT_Server_URL", "broker"}});
  p.topics({{{"Topic", "t"}, {"Retained", "N"}, {"QoS", "0"}, {"Mnemonic", "m"}}}, {});
  p.receive({{{"PGN", "1"}}});
  QString error;
  // The bin folder does not exist beforehand; this run has to create it.
  ASSERT_TRUE(compileAndWriteBankFiles(p.path(), textTable(), &error)) << error.toStdString();  // creates bin
  const QByteArray b1 = readFile(p.file("bin/bank1.bin")), b2 = readFile(p.file("bin/bank2.bin"));
  EXPECT_EQ(b1.size(), 2048);
  // The data image holds at least the 32768 bytes of frame tables plus the 221-byte MQTT header,
  // which ends at 0xDD where the text pool begins.
  EXPECT_GE(b2.size(), 32768 + 221);
  const auto [m1, m2] = compileImages(p);
  EXPECT_EQ(b1, m1);
  EXPECT_EQ(b2, m2);
  ASSERT_TRUE(compileAndWriteBankFiles(p.path(), textTable(), &error));
  EXPECT_EQ(readFile(p.file("bin/bank1.bin")), b1);
  EXPECT_EQ(readFile(p.file("bin/bank2.bin")), b2);
}

// With no project files at all, compilation still succeeds and gives images of a fixed size.
TEST(CompileDriver, NewProjectWithoutFiles) {
  ProjectFolder p;
  const auto [b1, b2] = compileImages(p);
  EXPECT_EQ(b1.size(), 2048);
  EXPECT_EQ(b2.size(), 32768 + 221 + 12 + 4 + 27 + 49);
  // The first word of the MQTT area, at 0x8000 right after the frame tables, is the mode.
  EXPECT_EQ(le(b2, 0x8000), 0u);  // Mode 0 without ParGen.xml
  // A folder named like a project file does not count as the file.
  QDir().mkpath(p.file("ParGen.xml"));
  // The parameter image must come out the same as with no ParGen.xml at all.
  EXPECT_EQ(compileImages(p).first, b1);
}

// Old bank files are planted first, so that any write, even a partial one, would show as changed
// content.
TEST(CompileDriver, ErrorsWriteNothing) {
  // The cases cover broken XML, an empty file and a topic row with empty QoS and Mnemonic, across
  // all four project files.
  const std::pair<const char*, QByteArray> cases[] = {
      {"ParGen.xml", "<Par_Gen><a></Par_Gen>"},
      {"ParGen.xml", ""},
      {"MQTT_Set_Topic.xml",
       "<r><MQTT_Publish><row Topic=\"t\" Retained=\"N\" QoS=\"\" Mnemonic=\"\"/></MQTT_Publish>"
       "<MQTT_Subscribe/></r>"},
      {"J1939_Rec_Frames.xml", "<r><row</r>"},
      {"J1939_Send_Frames.xml", "not xml"},
  };
  for (const auto& [file, data] : cases) {
    ProjectFolder p;
    writeFile(p.file("bin/bank1.bin"), "old1");
    writeFile(p.file("bin/bank2.bin"), "old2");
    writeFile(p.file(QLatin1String(file)), data);
    QString error;
    EXPECT_FALSE(compileAndWriteBankFiles(p.path(), textTable(), &error)) << file;
    EXPECT_FALSE(error.isEmpty()) << file;
    EXPECT_EQ(readFile(p.file("bin/bank1.bin")), "old1") << file;
    EXPECT_EQ(readFile(p.file("bin/bank2.bin")), "old2") << file;
  }
}

TEST(CompileDriver, MqttAreaLargerThanItsRoomIsRefused) {
  ProjectFolder p;
  p.parGen({});
  // 0x78000 bytes of room: 16 publications with 30700-byte templates do not fit.
  std::vector<Attrs> pubs(
      16,
      Attrs{{"Topic", "t"}, {"Retained", "N"}, {"QoS", "0"}, {"Mnemonic", "m"}, {"Template", QString(30700, u'x')}});
  p.topics(pubs, {});
  ConfigurationCompiler c = p.compiler();
  QString error;
  EXPECT_FALSE(c.Compile_Project(&error));
  EXPECT_TRUE(error.contains(QStringLiteral("491520"))) << error.toStdString();
  // One fewer fits.
  pubs.pop_back();
  p.topics(pubs, {});
  // The same compiler is run again on the rewritten topic file with 15 publications, and this time
  // it fits.
  EXPECT_TRUE(c.Compile_Project(&error)) << error.toStdString();
}

TEST(CompileDriver, BankFileThatCannotBeWrittenIsReportedAndTheOtherKept) {
  ProjectFolder p;
  writeFile(p.file("bin/bank1.bin"), "old1");
  // Because only bank2 is blocked, the check on bank1 shows that it is not rewritten when its
  // partner cannot be.
  QDir().mkpath(p.file("bin/bank2.bin"));  // a folder in the way of the data image
  QString error;
  EXPECT_FALSE(compileAndWriteBankFiles(p.path(), textTable(), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("bank2.bin"))) << error.toStdString();
  EXPECT_EQ(readFile(p.file("bin/bank1.bin")), "old1");

  ProjectFolder q;
  // A plain file named bin stops the folder from being created.
  writeFile(q.file("bin"), "a file where the bin folder belongs");
  EXPECT_FALSE(compileAndWriteBankFiles(q.path(), textTable(), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("bin"))) << error.toStdString();

  // No project, or a project folder that is gone: nothing is created anywhere.
  EXPECT_FALSE(compileAndWriteBankFiles(QString(), textTable(), &error));
  // For a missing project folder the driver must report it and must not create it, as checked
  // next.
  EXPECT_FALSE(compileAndWriteBankFiles(q.file("gone"), textTable(), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("does not exist"))) << error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(q.file("gone")));
}
