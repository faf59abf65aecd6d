// Writing onto a full disk: every kind of file the program writes keeps its old content and the
// failure names the system's reason. Runs on a real small filesystem (a tmpfs mounted here), so
// it needs root; otherwise it is skipped with the reason.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/atomicfile.h"
#include "compiler/compile_driver.h"
#include "compiler/compiler.h"
#include "params/param_set.h"
#include "project/workspace.h"
#include "support/test_support.h"
#include "tables/frame_tables.h"
#include "tables/topic_table.h"
#include "update/update_job.h"

using namespace kv;
using namespace kv::test;

namespace {

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    root_ = dir_.file(QStringLiteral("disk"));
    QDir().mkpath(root_);
    const int rc =
        QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=512k"), QStringLiteral("tmpfs"), root_});
    if (rc != 0) GTEST_SKIP() << "cannot mount a tmpfs here (mount exit " << rc << ")";
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) QProcess::execute(QStringLiteral("umount"), {root_});
  }
  // Fills the filesystem to the last byte.
  void fill() {
    QFile f(root_ + QStringLiteral("/filler"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (f.write(block) == block.size()) {
    }
    ASSERT_EQ(f.write("x", 1), -1);
  }
  QString file(const QString& name) const { return root_ + u'/' + name; }
  QStringList leftovers() const {
    return QDir(root_).entryList(QDir::Files | QDir::Hidden | QDir::System) +
           QDir(root_ + QStringLiteral("/bin")).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }

  TempDir dir_;
  QString root_;
  bool mounted_ = false;
};

constexpr const char* kNoSpace = "No space left on device";

TEST_F(FullDisk, EveryKindOfFileKeepsItsOldContentAndTellsTheReason) {
  struct Case {
    const char* file;
    std::function<bool(const QString& path, QString* error)> write;
  };
  TopicTables topics;
  topics.publish.setCell(1, pub::Topic, QStringLiteral("new/topic"));
  Table receive(receiveLayout()), send(sendLayout());
  receive.setCell(1, 1, QStringLiteral("61444"));
  send.setCell(1, 1, QStringLiteral("6"));
  ParamSet params;
  const std::vector<Case> cases = {
      {"ParGen.xml", [&](const QString& p, QString* e) { return writeParGen(p, params, e); }},
      {"MQTT_Set_Topic.xml", [&](const QString& p, QString* e) { return writeTopicFile(p, topics, e); }},
      {"J1939_Rec_Frames.xml", [&](const QString& p, QString* e) { return writeReceiveFile(p, receive, e); }},
      {"J1939_Send_Frames.xml", [&](const QString& p, QString* e) { return writeSendFile(p, send, e); }},
      {"Kolvane.xml",
       [&](const QString& p, QString* e) {
         Workspace ws;
         ws.Exe_Path = QFileInfo(p).absolutePath();
         ws.Project_Name = QStringLiteral("a project with a name");
         return ws.Save_Setting(e);
       }},
      {"Ethernet_Update.xml",
       [&](const QString& p, QString* e) {
         UpdateJobInput in;
         in.octets = QStringList{QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
         in.workspaceFolder = QFileInfo(p).absolutePath();
         in.projectFolder = in.workspaceFolder;
         return Compile_XML_Parameter_New_Boot(in, e);
       }},
      // A copied certificate goes through the same writer.
      {"ca.pem", [&](const QString& p, QString* e) { return writeFileAtomic(p, QByteArray(3000, 'c'), e); }},
  };
  for (const Case& c : cases) writeFile(file(QLatin1String(c.file)), QByteArray("old content of ") + c.file);
  fill();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    QString error;
    EXPECT_FALSE(c.write(file(QLatin1String(c.file)), &error));
    EXPECT_TRUE(error.contains(QLatin1String(kNoSpace))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(c.file))) << error.toStdString();
    EXPECT_EQ(readFile(file(QLatin1String(c.file))), QByteArray("old content of ") + c.file);
  }
  // No temporary file is left behind to fill the disk further.
  QStringList names;
  for (const Case& c : cases) names << QLatin1String(c.file);
  names << QStringLiteral("filler");
  for (const QString& f : leftovers()) EXPECT_TRUE(names.contains(f)) << f.toStdString();
}

TEST_F(FullDisk, CompileKeepsBothBankFilesAndFailsWithTheReason) {
  // Room for the new bank2 (32989 bytes: nine pages) but not for bank1 as well: the small bank1,
  // which a buffered writer would only flush at the end, must fail as surely as a large file,
  // and the pair on disk stays as it was.
  writeFile(file(QStringLiteral("bin/bank1.bin")), "old bank1");
  writeFile(file(QStringLiteral("bin/bank2.bin")), "old bank2");
  fill();
  QFile filler(file(QStringLiteral("filler")));
  ASSERT_TRUE(filler.resize(filler.size() - 9 * 4096));
  QString error;
  EXPECT_FALSE(compileAndWriteBankFiles(root_, textTable(), &error));
  EXPECT_TRUE(error.contains(QLatin1String(kNoSpace))) << error.toStdString();
  EXPECT_EQ(readFile(file(QStringLiteral("bin/bank1.bin"))), "old bank1");
  EXPECT_EQ(readFile(file(QStringLiteral("bin/bank2.bin"))), "old bank2");

  // The command line says so too, and exits with failure.
  QProcess p;
  p.start(QStringLiteral(KOLVANE_CLI), {QStringLiteral("compile"), root_});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_NE(p.exitCode(), 0);
  EXPECT_TRUE(p.readAllStandardError().contains(kNoSpace));
  EXPECT_EQ(readFile(file(QStringLiteral("bin/bank1.bin"))), "old bank1");
  EXPECT_EQ(readFile(file(QStringLiteral("bin/bank2.bin"))), "old bank2");
}

TEST_F(FullDisk, RoomForTheFirstImageOnlyLeavesTheOldPairWhole) {
  writeFile(file(QStringLiteral("bin/bank1.bin")), "old bank1");
  writeFile(file(QStringLiteral("bin/bank2.bin")), "old bank2");
  fill();
  // Free a little: enough for bank1 (2 KB) and not for bank2 (more than 32 KB).
  QFile filler(file(QStringLiteral("filler")));
  ASSERT_TRUE(filler.resize(filler.size() - 8192));
  QString error;
  EXPECT_FALSE(Write_Bank_Files(root_, QByteArray(2048, 1), QByteArray(40000, 2), &error));
  EXPECT_TRUE(error.contains(QLatin1String(kNoSpace))) << error.toStdString();
  EXPECT_TRUE(error.contains(QLatin1String("bank2.bin"))) << error.toStdString();
  EXPECT_EQ(readFile(file(QStringLiteral("bin/bank1.bin"))), "old bank1");
  EXPECT_EQ(readFile(file(QStringLiteral("bin/bank2.bin"))), "old bank2");
}

}  // namespace
