// Update Device: compile the active project, write both bank files, or show why not and write
// nothing.
#include <QDialog>
#include <QFile>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "project/workspace.h"
#include "support/test_support.h"
#include "text/texts.h"

using namespace kv;

namespace {

// A main window with no other windows, over a newly created project "Plant". Modal dialogs are
// recorded rather than shown.
class UpdateDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win = std::make_unique<TFKolvanoFirmWare>(ws, textTable(), msgs.messages, dir.path());
    win->setWindows({});
    // Each dialog the window would run modally is stored in opened and answered as Rejected, so no
    // test waits for input.
    win->execModal = [this](QDialog* d) {
      opened << d;
      return int(QDialog::Rejected);
    };
    ASSERT_EQ(createProject(ws, QStringLiteral("Plant"), nullptr), NewProjectResult::Created);
  }
  // The path of bank file n in the project's bin folder; bank(2) gives the project path plus
  // "/bin/bank2.bin".
  QString bank(int n) const { return ws.Project_Path + QStringLiteral("/bin/bank%1.bin").arg(n); }

  test::TempDir dir;
  test::ScopedMessages msgs;
  Workspace ws;
  std::unique_ptr<TFKolvanoFirmWare> win;
  QList<QDialog*> opened;
};

}  // namespace

TEST_F(UpdateDeviceTest, CompileErrorIsShownAndNothingIsWritten) {
  // A publish row with an empty QoS, which must stop the compile.
  test::writeFile(ws.MQTT_Set_Topic_File,
                  "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"t\" Retained=\"N\" QoS=\"\" Mnemonic=\"m\"/>"
                  "</MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>");
  win->Update_Device();
  ASSERT_EQ(msgs.messages.shown.size(), 1);
  EXPECT_EQ(msgs.messages.shown[0].kind, ScriptedMessages::Kind::Error);
  EXPECT_TRUE(msgs.messages.last().contains(QStringLiteral("QoS"))) << msgs.messages.last().toStdString();
  EXPECT_FALSE(QFile::exists(bank(1)));
  EXPECT_FALSE(QFile::exists(bank(2)));
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateDeviceTest, WritesBothBankFiles) {
  test::writeFile(ws.ParGen_File, "<Par_Gen><J1939_BAUDRATE>3</J1939_BAUDRATE></Par_Gen>");
  win->Update_Device();
  EXPECT_TRUE(msgs.messages.shown.isEmpty()) << msgs.messages.last().toStdString();
  // Bank 1 must be exactly 2048 bytes; bank 2 must be at least 32768 + 221 bytes.
  EXPECT_EQ(test::readFile(bank(1)).size(), 2048);
  EXPECT_GE(test::readFile(bank(2)).size(), 32768 + 221);
}
