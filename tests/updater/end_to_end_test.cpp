// From a project to its bytes in the converter's memory, through the update window: the project
// is compiled, the window checks 127.0.0.1 with a real echo request, writes the job and runs the
// real device updater against the simulated converter, whose memory is then compared.
#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "compiler/compile_driver.h"
#include "text/texts.h"
#include "app/configurator_windows.h"
#include "app/main_window.h"
#include "project/workspace.h"
#include "sim_process.h"
#include "update/echo_client.h"
#include "update/ui/boot_window.h"
#include "update/ui/updater_progress.h"
#include "update/update_job.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QComboBox>
#include <QLineEdit>

namespace kv {
namespace {

constexpr int kFirmwareSize = 50000;

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    textTable().build();
    Workspace& ws = workspace_;
    ASSERT_TRUE(ws.prepareFolders(ws_.path()));
    ASSERT_EQ(createProject(ws, QStringLiteral("Plant 7")), NewProjectResult::Created);
    test::writeFile(ws.Project_Path + QStringLiteral("/ParGen.xml"),
                    "<Par_Gen><Host_Name>kolvane-e2e</Host_Name><IP_Address>127.0.0.1</IP_Address></Par_Gen>"
                    "<!--SW_VERSION = 1.104-->");
    QString error;
    if (!compileAndWriteBankFiles(ws.Project_Path, textTable(), &error)) {
      if (error.contains(QStringLiteral("not available in this build")))
        GTEST_SKIP() << "the compiler has not landed yet: " << error.toStdString();
      FAIL() << error.toStdString();
    }
    bank1_ = test::readFile(ws.Project_Path + QStringLiteral("/bin/bank1.bin"));
    bank2_ = test::readFile(ws.Project_Path + QStringLiteral("/bin/bank2.bin"));
    ASSERT_EQ(bank1_.size(), 2048);
    ASSERT_GT(bank2_.size(), 0x8000);
    firmware_ = test::imageBytes(kFirmwareSize, 52807);
    test::writeFile(ws.Master_Path + QStringLiteral("/Sim52807.sim"), firmware_);
    test::installUpdater(ws.Exe_Path);

    auto echo = makeSystemEchoClient();
    EchoError e;
    if (!echo->send(0x7F000001, "probe", 0, &e) && e.notPermitted)
      GTEST_SKIP() << "no ICMP socket is permitted here: " << e.text.toStdString();
  }

  QString dumpFile(const char* name) const { return ws_.file(QLatin1String(name)); }
  // Each test has a loopback address of its own, so the tests may run side by side.
  QStringList simArgs(const char* address = "127.0.0.1") const {
    return {"--address", address,
            "--dump",    QStringLiteral("0x07000:2048:%1").arg(dumpFile("bank1.out")),
            "--dump",    QStringLiteral("0x80000:%1:%2").arg(bank2_.size()).arg(dumpFile("bank2.out")),
            "--dump",    QStringLiteral("0x8000:%1:%2").arg(kFirmwareSize).arg(dumpFile("firmware.out"))};
  }

  // Runs the update window's command for `address` with `option` and read-back on (or off).
  qint64 update(int option, const char* address = "127.0.0.1", bool readBack = true) {
    TFBoot w(workspace_, textTable(), box_.messages);
    w.show();
    const QStringList octets = QString::fromLatin1(address).split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) w.E_IP[i]->setText(octets[i]);
    w.CB_Update_Options->setCurrentIndex(option);
    w.CB_Update_Option_Read_Back->setChecked(readBack);
    QElapsedTimer t;
    t.start();
    w.Btn_UpdateClick();
    const qint64 ms = t.elapsed();
    lastRun_ = w.lastRun;
    // The question before the transfer (answered yes) has tests of its own; these look at the outcome.
    box_.messages.shown.removeIf(
        [](const ScriptedMessages::Shown& m) { return m.kind == ScriptedMessages::Kind::Question; });
    return ms;
  }

  // The message at the end of a complete update: each image written, with its size, read back.
  QString completeMessage(int option, bool readBack = true) const {
    const int text = readBack ? 5034 : 5035;
    QStringList lines;
    if (option != ConfigurationOnly) lines << T(text).arg(QStringLiteral("Sim52807.sim")).arg(kFirmwareSize);
    if (option != FirmwareOnly)
      lines << T(text).arg(QStringLiteral("bank1.bin")).arg(bank1_.size())
            << T(text).arg(QStringLiteral("bank2.bin")).arg(bank2_.size());
    return T(1043) + QStringLiteral("\n\n") + lines.join(u'\n');
  }

  test::TempDir ws_;
  test::ScopedMessages box_;
  Workspace workspace_;  // the test's own workspace
  QByteArray bank1_, bank2_, firmware_;
  ProgramOutcome lastRun_;
};

TEST_F(EndToEnd, EveryOptionPutsItsImagesIntoTheConverter) {
  const QByteArray erased1(2048, char(0xFF)), erased2(bank2_.size(), char(0xFF)), erasedFw(kFirmwareSize, char(0xFF));
  const struct {
    int option;
    bool firmware, configuration;
  } cases[] = {{FirmwareAndConfiguration, true, true}, {FirmwareOnly, true, false}, {ConfigurationOnly, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "option " << c.option);
    box_.messages.clear();
    test::SimProcess sim;
    ASSERT_TRUE(sim.start(simArgs()));
    const qint64 ms = update(c.option);
    sim.stop();
    RecordProperty(("option" + std::to_string(c.option) + "_ms").c_str(), int(ms));
    std::printf("[ timing   ] option %d, read back on: %lld ms\n", c.option, static_cast<long long>(ms));

    ASSERT_EQ(box_.messages.texts(), QStringList{completeMessage(c.option)}) << lastRun_.output.toStdString();
    EXPECT_EQ(lastRun_.exitCode, 0);
    EXPECT_EQ(workspace_.Last_IP_Address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(test::readFile(dumpFile("firmware.out")), c.firmware ? firmware_ : erasedFw);
    EXPECT_EQ(test::readFile(dumpFile("bank1.out")), c.configuration ? bank1_ : erased1);
    EXPECT_EQ(test::readFile(dumpFile("bank2.out")), c.configuration ? bank2_ : erased2);
  }
}

TEST_F(EndToEnd, ATenthOfThePacketsLost) {
  test::SimProcess sim;
  ASSERT_TRUE(sim.start(simArgs("127.0.0.2") + QStringList{"--drop", "0.1", "--seed", "7"}));
  const qint64 ms = update(FirmwareAndConfiguration, "127.0.0.2");
  sim.stop();
  RecordProperty("lossy_ms", int(ms));
  std::printf("[ timing   ] option 0, read back on, a tenth of the packets lost: %lld ms\n",
              static_cast<long long>(ms));
  ASSERT_EQ(box_.messages.texts(), QStringList{completeMessage(FirmwareAndConfiguration)})
      << lastRun_.output.toStdString();
  EXPECT_EQ(test::readFile(dumpFile("firmware.out")), firmware_);
  EXPECT_EQ(test::readFile(dumpFile("bank1.out")), bank1_);
  EXPECT_EQ(test::readFile(dumpFile("bank2.out")), bank2_);
}

TEST_F(EndToEnd, TheWindowTellsWhyTheUpdaterFailed) {
  test::SimProcess sim;
  ASSERT_TRUE(sim.start(simArgs("127.0.0.3") + QStringList{"--protections", "0x001,0x002,0x003"}));
  update(FirmwareAndConfiguration, "127.0.0.3");
  sim.stop();
  ASSERT_EQ(box_.messages.shown.size(), 1);
  EXPECT_EQ(box_.messages.shown[0].kind, ScriptedMessages::Kind::Error);
  EXPECT_EQ(box_.messages.shown[0].text,
            T(1044).arg(QStringLiteral("Operation 1: the converter at 127.0.0.3 port 2008 refused UNLOCK at 0x07800: "
                                       "the protection values are wrong")));
  // Nothing was written.
  EXPECT_EQ(test::readFile(dumpFile("firmware.out")), QByteArray(kFirmwareSize, char(0xFF)));
}

// Without Read Back every image is still verified on the converter: one that acknowledged a
// WRITE it did not store, or one that executed a late copy of an ERASE after later WRITEs, ends
// in a failure that says so, never in "complete". A converter that answers a late copy from its
// cache completes with every image intact.
TEST_F(EndToEnd, WithoutReadBackEveryImageIsStillVerified) {
  const struct {
    const char* name;
    const char* address;
    QStringList simArgs;
    const char* says;  // empty: the update completes
  } cases[] = {
      {"dropped write",
       "127.0.0.5",
       {"--ignore-write", "0x80400"},
       "Operation 3: verify: the converter's memory at 0x80000..0x"},
      {"late erase executed again",
       "127.0.0.6",
       {"--execute-repeats", "--replay-erase-after", "3"},
       "Operation 1: verify: the converter's memory at 0x08000..0x"},
      {"late erase answered from the cache", "127.0.0.7", {"--replay-erase-after", "3"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    box_.messages.clear();
    test::SimProcess sim;
    ASSERT_TRUE(sim.start(simArgs(c.address) + c.simArgs));
    update(FirmwareAndConfiguration, c.address, /*readBack=*/false);
    sim.stop();
    ASSERT_EQ(box_.messages.shown.size(), 1);
    if (*c.says) {
      EXPECT_EQ(box_.messages.shown[0].kind, ScriptedMessages::Kind::Error);
      EXPECT_TRUE(box_.messages.shown[0].text.contains(QString::fromUtf8(c.says)))
          << box_.messages.shown[0].text.toStdString();
      EXPECT_NE(lastRun_.exitCode, 0);
    } else {
      EXPECT_EQ(box_.messages.texts(), QStringList{completeMessage(FirmwareAndConfiguration, false)})
          << lastRun_.output.toStdString();
      EXPECT_EQ(test::readFile(dumpFile("firmware.out")), firmware_);
      EXPECT_EQ(test::readFile(dumpFile("bank2.out")), bank2_);
    }
  }
}

// The progress window shows the operation, its phase and percentage from the updater's report,
// and Abort stops the transfer between two commands, saying how the converter was left.
TEST_F(EndToEnd, ProgressAndAbort) {
  test::SimProcess sim;
  ASSERT_TRUE(sim.start(simArgs("127.0.0.9") + QStringList{"--delay-share", "1", "--delay-ms", "3"}));
  QSet<QString> operations, phases;
  QList<int> percents;
  bool aborted = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* p = qobject_cast<UpdaterProgress*>(top);
      if (!p || !p->isVisible()) continue;
      operations << p->L_Operation->text();
      phases << p->L_Phase->text();
      if (p->PB_Phase->maximum() == 100) percents << p->PB_Phase->value();
      if (!aborted && p->L_Phase->text() == T(5024) && p->PB_Phase->maximum() == 100 && p->PB_Phase->value() >= 20) {
        aborted = true;
        QTest::mouseClick(p->Btn_Abort, Qt::LeftButton);
        EXPECT_EQ(p->L_Phase->text(), T(5041));
      }
    }
  });
  watch.start(2);
  update(FirmwareAndConfiguration, "127.0.0.9");
  watch.stop();
  sim.stop();
  ASSERT_TRUE(aborted) << lastRun_.output.toStdString();
  EXPECT_TRUE(operations.contains(T(5020).arg(1).arg(3).arg(QStringLiteral("Sim52807.sim"))));
  // The window is sampled, so short phases (the erase) may pass unseen; the long ones show.
  EXPECT_TRUE(phases.contains(T(5024)));
  EXPECT_TRUE(std::any_of(percents.begin(), percents.end(), [](int v) { return v > 0 && v < 100; }));
  // Stopped while the firmware was written: the converter stays in its boot loader.
  ASSERT_EQ(box_.messages.shown.size(), 1);
  EXPECT_EQ(box_.messages.shown[0].kind, ScriptedMessages::Kind::Warning);
  EXPECT_EQ(box_.messages.shown[0].text, T(5032));
  EXPECT_EQ(lastRun_.exitCode, 1);
  const QByteArray firmware = test::readFile(dumpFile("firmware.out"));
  EXPECT_NE(firmware, firmware_);
  EXPECT_EQ(firmware.left(1024), firmware_.left(1024));  // what was written before the stop stays
  EXPECT_EQ(test::readFile(dumpFile("bank1.out")), QByteArray(2048, char(0xFF)));
}

// The user's way: the main window's update step compiles the project and opens the update
// window, where the address is typed and the update button pressed.
TEST_F(EndToEnd, FromTheMainWindowsUpdateStep) {
  test::SimProcess sim;
  ASSERT_TRUE(sim.start(simArgs("127.0.0.4")));
  ConfiguratorWindows windows(workspace_, textTable(), box_.messages, ws_.path());
  TFKolvanoFirmWare& main = windows.mainWindow();
  windows.createOtherWindows();
  workspace_.activateProject(QStringLiteral("Plant 7"));
  ASSERT_TRUE(workspace_.projectActive());
  int opened = 0;
  main.execModal = [&](QDialog* d) {
    auto* boot = qobject_cast<TFBoot*>(d);
    if (!boot) return int(QDialog::Rejected);
    ++opened;
    boot->show();
    EXPECT_EQ(boot->Form_Type, 1);
    const QStringList octets = {"127", "0", "0", "4"};
    for (int i = 0; i < 4; ++i) {
      boot->E_IP[i]->clear();
      QTest::keyClicks(boot->E_IP[i], octets[i]);
    }
    QTest::mouseClick(boot->Btn_Update, Qt::LeftButton);
    boot->hide();
    return int(QDialog::Rejected);
  };
  QFile::remove(workspace_.Project_Path + QStringLiteral("/bin/bank1.bin"));
  main.Btn_Click(main.Btn_CreateBin);
  sim.stop();
  EXPECT_EQ(opened, 1);
  // The first update of this address from the project asks once before the transfer.
  ASSERT_EQ(box_.messages.texts(),
            (QStringList{T(5090).arg(QStringLiteral("127.0.0.4")) + QStringLiteral("\n\n") + T(5093),
                         completeMessage(FirmwareAndConfiguration)}))
      << main.windows().boot->lastRun.output.toStdString();
  EXPECT_EQ(workspace_.Last_IP_Address, QStringLiteral("127.0.0.4"));
  EXPECT_EQ(test::readFile(dumpFile("firmware.out")), firmware_);
  EXPECT_EQ(test::readFile(dumpFile("bank1.out")), bank1_);  // written again by the update step
  EXPECT_EQ(test::readFile(dumpFile("bank2.out")), bank2_);
}

}  // namespace
}  // namespace kv
