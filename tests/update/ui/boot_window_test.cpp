// The update window: opening, the octet fields, the update command with a scripted network.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include "../scripted_echo.h"
#include "text/texts.h"
#include "project/workspace.h"
#include "support/test_support.h"
#include "update/ui/boot_window.h"
#include "compiler/compile_driver.h"
#include "update/update_job.h"

namespace kv {
namespace {

using namespace kv::test;

// The window owns the client it is given; this one lends the test's scripted client.
class Forward : public EchoClient {
 public:
  // Each call goes unchanged to the referenced client, so the fixture's ScriptedEcho sees and
  // records every request; the referenced client has to outlive this wrapper.
  explicit Forward(EchoClient& to) : to_(to) {}
  bool send(quint32 a, const QByteArray& d, quint16 s, EchoError* e) override { return to_.send(a, d, s, e); }
  std::optional<int> takeReply() override { return to_.takeReply(); }
  void cancel() override { to_.cancel(); }

 private:
  EchoClient& to_;
};

class BootWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    textTable().build();
    // The program folder is the temporary one, so the firmware file, the job file and the updater
    // that the tests write or check are all looked for under dir_.
    workspace_.Exe_Path = dir_.path();
    workspace_.Project_Path = dir_.file(QStringLiteral("PROJECTS/Plant"));
  }

  // Makes the window use the scripted network on a clock of the test's own.
  void script(std::deque<Answer> answers, Answer otherwise) {
    // The answers are copied into a new ScriptedEcho, and replacing echo_ on each call starts its
    // recorded addresses, payloads and times from empty, which the per-case checks rely on.
    answers_ = std::move(answers);
    otherwise_ = otherwise;
    echo_ = std::make_unique<ScriptedEcho>(clock_, answers_, otherwise_);
    // Each time the window asks for a client it gets a fresh Forward it may own and delete, while
    // echo_ stays with the test for inspection.
    w.makeEchoClient = [this] { return std::make_unique<Forward>(*echo_); };
    // Every clock handed out shares clock_.now, so a pause advances the test's time instantly
    // instead of waiting.
    w.makePingClock = [this] { return clock_.clock(); };
  }
  // Types `keys` as a user would: each key goes to the field that has the focus.
  void typeKeys(const QString& keys) {
    // Each key goes to whichever widget has the focus at that moment, so once a dot moves the
    // focus, the following keys land in the next field.
    for (QChar c : keys) QTest::keyClick(w.focusWidget(), c.toLatin1());
  }
  void typeAddress(const QStringList& octets) {
    // setText goes around the key handling, so neither the digit filter nor the focus moves take
    // part.
    for (int i = 0; i < 4; ++i) w.E_IP[i]->setText(octets[i]);
  }

  test::TempDir dir_;
  test::ScopedMessages box_;
  Workspace workspace_;  // the test's own workspace
  FakeClock clock_;
  std::deque<Answer> answers_;
  Answer otherwise_;
  std::unique_ptr<ScriptedEcho> echo_;
  // Declared last so that workspace_ and box_ are constructed before the window that takes them,
  // and destroyed after it.
  TFBoot w{workspace_, textTable(), box_.messages};
};

TEST_F(BootWindow, OpeningShowsTheEthernetFormWithItsTexts) {
  workspace_.Last_IP_Address = QStringLiteral("192.168.2.205");
  test::writeFile(firmwareFilePath(dir_.path()), "firmware");
  w.show();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Update Device by Ethernet (UDP)"));
  EXPECT_EQ(w.L_SW_Code->text(), QStringLiteral("CF52807"));
  EXPECT_EQ(w.L_SW_Desc->text(), QStringLiteral("Update Device Using the Ethernet Port"));
  EXPECT_EQ(w.width(), 449);
  // Only the two visible panels count toward the height; the hidden search and serial panels add
  // nothing.
  EXPECT_EQ(w.height(), 69 + w.P_Address->height() + w.P_Options->height() + 40);
  EXPECT_TRUE(w.P_Address->isVisible());
  EXPECT_TRUE(w.P_Options->isVisible());
  EXPECT_FALSE(w.P_Search->isVisible());
  EXPECT_FALSE(w.P_Serial->isVisible());
  EXPECT_FALSE(w.Btn_OK->isVisible());
  EXPECT_EQ(w.P_Options->y(), w.P_Address->y() + w.P_Address->height());  // stacked

  const QStringList items = {"Firmware + Configuration", "Firmware", "Configuration"};
  ASSERT_EQ(w.CB_Update_Options->count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w.CB_Update_Options->itemText(i), items[i]);
  EXPECT_EQ(w.CB_Update_Options->currentIndex(), 0);
  EXPECT_TRUE(w.CB_Update_Option_Read_Back->isChecked());
  EXPECT_EQ(w.Btn_Update->text(), QStringLiteral("Execute Update Firmware"));
  EXPECT_EQ(w.Btn_Cancel->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(w.E_IP3->toolTip(), QStringLiteral("Insert third byte of IP Address"));
  EXPECT_EQ(w.CB_Update_Option_Read_Back->toolTip(),
            QStringLiteral("Enable or disable the possibility to read back the Firmware/Configuration"));

  const QStringList expected = {"192", "168", "2", "205"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.E_IP[i]->text(), expected[i]);
  EXPECT_EQ(w.focusWidget(), w.E_IP1);
}

TEST_F(BootWindow, StoredAddressFillsTheFieldsOnlyWhenValid) {
  const struct {
    const char* stored;
    QStringList fields;
  } cases[] = {
      {"10.1.2.3", {"10", "1", "2", "3"}},  {" 10 .1.2. 3 ", {"10", "1", "2", "3"}},
      {"10.1.2", {"7", "7", "7", "7"}},      // three parts: the fields stay as they were
      {"10.1.2.300", {"7", "7", "7", "7"}},  // a part above 255
      {"", {"7", "7", "7", "7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Every field is filled with 7 first, so a rejected stored address is seen to leave the fields
    // untouched rather than clear them.
    typeAddress({"7", "7", "7", "7"});
    workspace_.Last_IP_Address = QString::fromLatin1(c.stored);
    // FormShow is called directly, without showing the window, to apply the stored address.
    w.FormShow();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.E_IP[i]->text(), c.fields[i]);
  }
}

TEST_F(BootWindow, DotKeyMovesToTheNextFieldAndIsNeverTyped) {
  w.show();
  // The window must be active for the focus to move between fields and for focusWidget to follow
  // the keys.
  QApplication::setActiveWindow(&w);
  typeAddress({"", "", "", ""});
  w.E_IP1->setFocus();
  typeKeys(QStringLiteral("192.168"));
  EXPECT_EQ(w.E_IP1->text(), QStringLiteral("192"));
  EXPECT_EQ(w.E_IP2->text(), QStringLiteral("168"));
  typeKeys(QStringLiteral(".2.205"));
  EXPECT_EQ(w.E_IP3->text(), QStringLiteral("2"));
  EXPECT_EQ(w.E_IP4->text(), QStringLiteral("205"));
  typeKeys(QStringLiteral(".1"));
  EXPECT_EQ(w.E_IP4->text(), QStringLiteral("205"));  // the "." in the last field is dropped, a fourth digit refused
  w.E_IP4->clear();
  // Letters, the minus sign and the space are refused, so only 1 and 2 remain.
  typeKeys(QStringLiteral("1a-b 2"));
  EXPECT_EQ(w.E_IP4->text(), QStringLiteral("12"));  // digits only
  EXPECT_EQ(w.focusWidget(), w.E_IP4);

  // A field that cannot take the focus is not jumped into.
  w.E_IP3->setEnabled(false);
  // The dot would move on to the disabled third field, so the focus stays in the second and
  // nothing is added to its text.
  w.E_IP2->setFocus();
  typeKeys(QStringLiteral("."));
  EXPECT_EQ(w.focusWidget(), w.E_IP2);
  EXPECT_EQ(w.E_IP2->text(), QStringLiteral("168"));
}

TEST_F(BootWindow, FailedChecksShowTheirMessageAndStoreNothing) {
  const struct {
    const char* name;
    QStringList address;
    Answer otherwise;
    ScriptedMessages::Kind kind;
    QString text;
  } cases[] = {
      {"time-outs", {"127", "0", "0", "1"}, kSilence, ScriptedMessages::Kind::Warning, "Device Not Found!"},
      {"replies without data", {"127", "0", "0", "1"}, kEmpty, ScriptedMessages::Kind::Warning, "Device Not Found!"},
      {"address not valid",
       {"127", "0", "0", "256"},
       kData,
       ScriptedMessages::Kind::Error,
       "Error!!! Check the Ip Address"},
      {"client error",
       {"127", "0", "0", "1"},
       {Answer::SendError},
       ScriptedMessages::Kind::Error,
       "Error!!! Check the Ip Address"},
      {"ICMP not permitted",
       {"127", "0", "0", "1"},
       {Answer::NotPermitted},
       ScriptedMessages::Kind::Error,
       T(1046).arg(QStringLiteral("scripted failure"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The messages are cleared for each case, so exactly one message must come from this click.
    box_.messages.clear();
    workspace_.Last_IP_Address = QStringLiteral("10.0.0.9");
    // An empty script means every request gets the case's single answer.
    script({}, c.otherwise);
    typeAddress(c.address);
    // No firmware file is written here, and without one only the configuration option, index 2,
    // stays available.
    w.CB_Update_Options->setCurrentIndex(2);
    w.Btn_UpdateClick();
    ASSERT_EQ(box_.messages.shown.size(), 1);
    EXPECT_EQ(box_.messages.shown[0].kind, c.kind);
    EXPECT_EQ(box_.messages.shown[0].text, c.text);
    EXPECT_EQ(workspace_.Last_IP_Address, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(w.Update_Option, 0);  // the choice is kept only once the update goes ahead
    EXPECT_FALSE(QFile::exists(dir_.file(QStringLiteral("Ethernet_Update.xml"))));
    EXPECT_TRUE(w.Btn_Update->isEnabled());
  }
}

TEST_F(BootWindow, SuccessfulCheckStoresTheAddressWritesTheJobAndStartsTheUpdater) {
  script({}, kData);
  // The third octet is typed as 00, and it is kept as typed both in the stored address and in the
  // job.
  typeAddress({"127", "0", "00", "1"});
  w.CB_Update_Options->setCurrentIndex(2);
  w.CB_Update_Option_Read_Back->setChecked(false);
  w.Btn_UpdateClick();
  EXPECT_EQ(echo_->addresses.size(), 2u);

  // Stored as typed even though the updater is missing here.
  EXPECT_EQ(workspace_.Last_IP_Address, QStringLiteral("127.0.00.1"));
  EXPECT_EQ(w.Update_Option, 2);
  EXPECT_FALSE(w.Read_Back);
  // The expected job is built from the same input, so the file must match what updateJobXml gives
  // byte for byte.
  UpdateJobInput job{{"127", "0", "00", "1"}, 2, false, dir_.path(), workspace_.Project_Path};
  EXPECT_EQ(test::readFile(dir_.file(QStringLiteral("Ethernet_Update.xml"))), updateJobXml(job));

  ASSERT_EQ(box_.messages.shown.size(), 1);
  EXPECT_EQ(box_.messages.shown[0].kind, ScriptedMessages::Kind::Error);
  // Said plainly: the updater is missing from the program's folder.
  EXPECT_EQ(box_.messages.shown[0].text, T(5040).arg(updaterProgramPath(dir_.path())));
  // No updater file exists in dir_, so it is never started.
  EXPECT_EQ(w.lastRun.state, ProgramOutcome::State::NotStarted);

  // The choices come back at the next opening.
  w.CB_Update_Options->setCurrentIndex(0);
  w.CB_Update_Option_Read_Back->setChecked(true);
  w.FormShow();
  EXPECT_EQ(w.CB_Update_Options->currentIndex(), 2);
  EXPECT_FALSE(w.CB_Update_Option_Read_Back->isChecked());
  EXPECT_EQ(w.E_IP3->text(), QStringLiteral("00"));
}

TEST_F(BootWindow, TheCheckSaysWhatItChecksWhileItRuns) {
  script({}, kSilence);
  QStringList seen;
  // This is set after script(), so it replaces that clock. The wrapped pause records the status
  // text at each pause, but only while both the label and the busy bar are shown.
  w.makePingClock = [this, &seen] {
    PingClock c = clock_.clock();
    auto pause = c.pause;
    c.pause = [this, &seen, pause](int ms) {
      pause(ms);
      if (w.L_Status->isVisible() && w.PB_Busy->isVisible()) seen << w.L_Status->text();
    };
    return c;
  };
  // The window is shown because otherwise isVisible would be false for every child, and nothing
  // would be recorded.
  w.show();
  typeAddress({"127", "0", "0", "99"});
  w.Btn_UpdateClick();
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_EQ(seen.first(), T(5029).arg(QStringLiteral("127.0.0.99")));
  // After the check ends, both the status label and the busy bar are hidden again.
  EXPECT_FALSE(w.L_Status->isVisible());
  EXPECT_FALSE(w.PB_Busy->isVisible());
}

TEST_F(BootWindow, RefusesAddressesThatCannotBeOneConverter) {
  const struct {
    QStringList octets;
    int text;
    const char* shown;
  } cases[] = {{{"0", "0", "0", "0"}, 5037, "0.0.0.0"},
               {{"0", "10", "0", "1"}, 5037, "0.10.0.1"},
               {{"255", "255", "255", "255"}, 5038, "255.255.255.255"},
               {{"240", "0", "0", "1"}, 5038, "240.0.0.1"},
               {{"224", "0", "0", "1"}, 5039, "224.0.0.1"},
               {{"239", "255", "255", "250"}, 5039, "239.255.255.250"}};
  // The cases cover a first octet of 0, the all-ones broadcast address, the 240 block, and the 224
  // to 239 multicast block, each with its own message text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    box_.messages.clear();
    // A fresh scripted client is made for each case, so an empty address list means this case sent
    // nothing.
    script({}, kData);
    typeAddress(c.octets);
    w.Btn_UpdateClick();
    EXPECT_TRUE(echo_->addresses.empty());  // refused before any echo request
    ASSERT_EQ(box_.messages.texts(), QStringList{T(c.text).arg(QLatin1String(c.shown))});
  }
}

TEST_F(BootWindow, WithoutTheFirmwareFileOnlyTheConfigurationCanBeUpdated) {
  const QString firmware = firmwareFilePath(dir_.path());
  auto* model = qobject_cast<QStandardItemModel*>(w.CB_Update_Options->model());
  ASSERT_TRUE(model);
  // The stored option is set to one that needs the firmware, so that showing the window without
  // the firmware file has to move the choice to index 2.
  w.Update_Option = 0;
  w.show();
  EXPECT_EQ(w.CB_Update_Options->currentIndex(), 2);
  for (int i : {0, 1}) {
    EXPECT_FALSE(model->item(i)->isEnabled());
    EXPECT_EQ(model->item(i)->toolTip(), T(5036).arg(firmware));
  }
  EXPECT_TRUE(model->item(2)->isEnabled());
  // The window is hidden and shown again so that the check for the firmware file runs again once
  // the file exists; the stored option 0 then comes back.
  w.hide();
  test::writeFile(firmware, "firmware");
  w.show();
  EXPECT_EQ(w.CB_Update_Options->currentIndex(), 0);
  for (int i : {0, 1}) EXPECT_TRUE(model->item(i)->isEnabled());
}

TEST_F(BootWindow, TellsHowTheUpdaterEnded) {
  // Stand-ins for the device updater; the configurator waits at most `updaterLimitMs`.
  const struct {
    const char* name;
    QByteArray script;
    ScriptedMessages::Kind kind;
    QString text;
    ProgramOutcome::State state;
  } cases[] = {
      {"done", "echo 'Update complete'\nexit 0\n", ScriptedMessages::Kind::Information, T(1043),
       ProgramOutcome::State::Finished},
      {"failed", "echo 'Checking the job'\necho 'FAILED: Operation 2: no answer'\nexit 1\n",
       ScriptedMessages::Kind::Error, T(1044).arg(QStringLiteral("Operation 2: no answer")),
       ProgramOutcome::State::Finished},
      {"failed without a word", "exit 4\n", ScriptedMessages::Kind::Error, T(1044).arg(QStringLiteral("exit code 4")),
       ProgramOutcome::State::Finished},
      {"crashed", "kill -SEGV $$\n", ScriptedMessages::Kind::Error, T(1047), ProgramOutcome::State::Finished},
      {"never ends", "sleep 3\n", ScriptedMessages::Kind::Warning, T(1045).arg(0), ProgramOutcome::State::TimedOut},
  };
  // The limit is set well under the three-second sleep, so the last case must end as TimedOut.
  w.updaterLimitMs = 400;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    box_.messages.clear();
    const QString updater = dir_.file(QStringLiteral("Ethernet_Update"));
    // The previous case's file is removed first, so each case runs only its own script.
    QFile::remove(updater);
    test::writeFile(updater, "#!/bin/sh\n" + c.script);
    // The script needs the owner's execute right, or it cannot be started as a program.
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    script({}, kData);
    typeAddress({"127", "0", "0", "1"});
    w.Btn_UpdateClick();
    EXPECT_EQ(w.lastRun.state, c.state);
    // First the question before the transfer, then how it ended.
    ASSERT_EQ(box_.messages.shown.size(), 2);
    // The question comes first, and the answer it gets lets the updater run.
    EXPECT_EQ(box_.messages.shown[0].kind, ScriptedMessages::Kind::Question);
    EXPECT_EQ(box_.messages.shown[1].kind, c.kind);
    EXPECT_EQ(box_.messages.shown[1].text, c.text);
  }
}

// Before the transfer the window shows what the update changes against the images last sent to
// the address from this project, and the user goes on or stops; a verified update keeps its
// images for the next time and every update is logged.
TEST_F(BootWindow, ShowsWhatChangesBeforeTheTransfer) {
  const QString project = workspace_.Project_Path, marker = dir_.file(QStringLiteral("updater-ran"));
  const QString updater = dir_.file(QStringLiteral("Ethernet_Update"));
  // The updater touches a marker file, so the test can tell whether it actually ran.
  test::writeFile(updater, "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\necho 'Update complete'\nexit 0\n");
  QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Writes the project's parameters with one baud rate code and compiles them into the bank files
  // under the project's bin folder.
  const auto compileWithBaudRate = [&](const char* code) {
    test::writeFile(
        project + QStringLiteral("/ParGen.xml"),
        QByteArray("<Par_Gen><J1939_BAUDRATE>") + code + "</J1939_BAUDRATE></Par_Gen><!--SW_VERSION = 1.104-->");
    QString error;
    ASSERT_TRUE(compileAndWriteBankFiles(project, textTable(), &error)) << error.toStdString();
  };
  // The single queued answer is the reply to the question before the transfer. The function
  // returns that question's text, or an empty string if no message was shown.
  const auto update = [&](bool goOn) {
    box_.messages.clear();
    box_.messages.answers = {goOn};
    QFile::remove(marker);
    script({}, kData);
    typeAddress({"127", "0", "0", "8"});
    w.CB_Update_Options->setCurrentIndex(ConfigurationOnly);
    w.Btn_UpdateClick();
    return box_.messages.shown.value(0).text;
  };
  const auto log = [&] {
    return QString::fromUtf8(test::readFile(project + QStringLiteral("/bin/update.log")))
        .split(u'\n', Qt::SkipEmptyParts);
  };
  // The images last sent are kept in a folder named for the address, under bin/sent.
  const QString sent = project + QStringLiteral("/bin/sent/127.0.0.8/");

  compileWithBaudRate("3");
  // With no images kept yet for this address, the question uses its own text, which differs from
  // the changed case and the unchanged case below.
  EXPECT_EQ(update(true), T(5090).arg(QStringLiteral("127.0.0.8")) + QStringLiteral("\n\n") + T(5093));
  EXPECT_TRUE(QFile::exists(marker));
  EXPECT_EQ(test::readFile(sent + QStringLiteral("bank1.bin")),
            test::readFile(project + QStringLiteral("/bin/bank1.bin")));
  ASSERT_EQ(log().size(), 1);
  // Each line names the address, the update option, the updater's exit code, and each image sent
  // with its CRC-32.
  EXPECT_TRUE(log()[0].contains(QStringLiteral(" 127.0.0.8 --configuration exit=0 bank1.bin crc32=")))
      << log()[0].toStdString();

  // One change, and the user stops: nothing is sent, kept or logged.
  compileWithBaudRate("2");
  // The kept image is read before the user declines, so the check can show it stayed untouched.
  const QByteArray kept = test::readFile(sent + QStringLiteral("bank1.bin"));
  EXPECT_EQ(
      update(false),
      T(5092).arg(QStringLiteral("127.0.0.8")) +
          QStringLiteral(
              "\n\n\u2022 parameter Baud_Rate: 62500 -> 50000\n\u2022 parameter Baud_Rate_2: 62500 -> 50000\n\n") +
          T(5093));
  EXPECT_EQ(box_.messages.shown.size(), 1);
  // The words of the list are the user's language.
  const QString word = T(1400);
  // Text 1400 is changed only for this call and restored right after, so later checks and tests
  // see the usual text.
  textTable().set(1400, QStringLiteral("parametro"));
  EXPECT_TRUE(update(false).contains(QStringLiteral("\n\u2022 parametro Baud_Rate: 62500 -> 50000\n")));
  textTable().set(1400, word);
  EXPECT_FALSE(QFile::exists(marker));
  EXPECT_EQ(test::readFile(sent + QStringLiteral("bank1.bin")), kept);
  // Still one line: the two declined updates logged nothing.
  EXPECT_EQ(log().size(), 1);

  // Going on sends it; the same images again are said to be the same.
  update(true);
  EXPECT_TRUE(QFile::exists(marker));
  EXPECT_EQ(update(true), T(5091).arg(QStringLiteral("127.0.0.8")) + QStringLiteral("\n\n") + T(5093));
  // Each update that went ahead added one line: the first, the one at 462, and this one.
  EXPECT_EQ(log().size(), 3);
}

TEST_F(BootWindow, ClosingTheWindowDuringTheCheckEndsItQuietly) {
  script({}, kSilence);
  // Once the test clock passes 2000 ms, which is 1000 ms after its start, every pause rejects the
  // window, as closing it during the check would.
  w.makePingClock = [this] {
    PingClock c = clock_.clock();
    auto pause = c.pause;
    c.pause = [this, pause](int ms) {
      pause(ms);
      if (clock_.now > 2000) w.reject();
    };
    return c;
  };
  typeAddress({"127", "0", "0", "1"});
  w.Btn_UpdateClick();
  EXPECT_TRUE(box_.messages.shown.isEmpty());
  EXPECT_EQ(w.lastPing.failure, PingOutcome::Failure::Stopped);
  // The check has to stop at the first pause after the rejection, not run its full course.
  EXPECT_LT(clock_.now, 2100);
}

}  // namespace
}  // namespace kv
