// The version check from the windows: the manual check of the Options window and the main
// window's periodic check, against a server of the test's own on the loopback address.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "../loopback_http_server.h"
#include "text/texts.h"
#include "app/main_window.h"
#include "shell/ui/options_window.h"
#include "shell/version_check.h"
#include "project/workspace.h"
#include "support/test_support.h"

using namespace kv;

namespace {

// Each case gives the server's status and body, whether a newer version is expected, and the text
// id expected when none is. "VER. 1.105" counts as newer, while "VER. 1.104", an empty body, a 404
// and an HTML page do not.
TEST(ManualUpdateCheck, ShowsTheDownloadLinkOrNoUpdate) {
  const struct {
    int status;
    const char* body;
    bool newer;
    int text;  // without a newer version
  } cases[] = {{200, "VER. 1.105", true, 0},
               {200, "VER. 1.104", false, 315},
               {200, "", false, 315},
               // An error status or a page that is no version answer: the server was not reached.
               {404, "", false, 5016},
               {200, "<html>Sign in to the network</html>", false, 5016}};
  // Resets the texts to the built-in ones, so T(c.text) is compared against the same table the
  // window uses.
  textTable().build();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // A fresh server for each case, so the status and body of one case do not affect the next.
    test::LoopbackHttpServer server;
    server.status = c.status;
    server.body = c.body;
    Workspace ws;
    ws.enable_internet = ws.enable_update = true;
    TFSoftOptions win(ws, textTable(), messages());
    QStringList urls;
    // URLs are recorded instead of opened, so the link can be checked without a browser.
    win.openUrl = [&](const QString& url) { urls << url; };
    win.Version_Check->server = server.base();
    win.show();
    EXPECT_TRUE(win.LL_Check_Update->isHidden());

    // The click only starts the check: the label appears and the button stays disabled until
    // `running` turns false.
    QTest::mouseClick(win.Btn_Check_Update, Qt::LeftButton);
    // The window stays usable while the check runs; the button waits for the answer.
    EXPECT_FALSE(win.LL_Check_Update->isHidden());
    EXPECT_FALSE(win.Btn_Check_Update->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !win.Version_Check->running(); }, 5000));
    EXPECT_TRUE(win.Btn_Check_Update->isEnabled());
    EXPECT_FALSE(win.LL_Check_Update->isHidden());
    // The download link is the server's base plus a fixed path, so it follows whichever server the
    // check asked.
    const QString download = server.base() + "/Home/download/download.asp#GW52807";
    if (c.newer) {
      EXPECT_EQ(win.LL_Check_Update->textFormat(), Qt::RichText);
      EXPECT_EQ(win.LL_Check_Update->text(),
                QString("<a href=\"%1\">%2</a>").arg(download, "New Version Available. Click Here for more Details"));
      // Emitting `linkActivated` stands for a click on the link, which must hand the URL to
      // `openUrl`.
      emit win.LL_Check_Update->linkActivated(download);
      EXPECT_EQ(urls, QStringList{download});
    } else {
      EXPECT_EQ(win.LL_Check_Update->textFormat(), Qt::PlainText);
      EXPECT_EQ(win.LL_Check_Update->text(), T(c.text));
      // Whole, inside its page.
      const QLabel* result = win.LL_Check_Update;
      // The label must fit inside its parent's width, and be at least as tall as its wrapped text
      // needs, so the result is not clipped.
      EXPECT_LE(result->geometry().right(), result->parentWidget()->width());
      EXPECT_GE(result->height(), result->heightForWidth(result->width()));
    }
    // The next showing starts without a result.
    win.reject();
    win.show();
    EXPECT_TRUE(win.LL_Check_Update->isHidden());
  }
}

TEST(ManualUpdateCheck, ClosingTheWindowDropsARunningCheck) {
  // The silent server never answers, so the check is still running when Cancel is pressed.
  test::LoopbackHttpServer silent;
  silent.mode = test::LoopbackHttpServer::Mode::Silent;
  Workspace ws;
  ws.enable_internet = ws.enable_update = true;
  TFSoftOptions win(ws, textTable(), messages());
  win.Version_Check->server = silent.base();
  win.show();
  win.Btn_Check_UpdateClick();
  ASSERT_TRUE(win.Version_Check->running());
  win.Btn_Cancel->click();
  // Cancel must end the running check. The next showing then has the button enabled and no result.
  EXPECT_FALSE(win.Version_Check->running());
  win.show();
  EXPECT_TRUE(win.Btn_Check_Update->isEnabled());
  EXPECT_TRUE(win.LL_Check_Update->isHidden());
}

// The window is built first. Then both switches are turned on and `applyTimerRule` is called,
// which must start the periodic timer.
class PeriodicCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win = std::make_unique<TFKolvanoFirmWare>(ws, textTable(), msgs.messages, dir.path());
    win->Update_Check->server = server.base();
    ws.enable_internet = ws.enable_update = true;  // as read from the settings file
    win->applyTimerRule();
  }
  // Rebuilds the built-in texts so nothing one test loaded stays for the next.
  void TearDown() override { textTable().build(); }
  // Emits `updateCheckDue` in place of the timer firing, and expects the timer to be stopped while
  // the answer is awaited.
  void tick() {
    ASSERT_TRUE(win->Timer_Update->isActive());
    emit win->updateCheckDue();
    EXPECT_FALSE(win->Timer_Update->isActive());  // no second tick while asking
  }
  void waitForAnswer() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !win->Update_Check->running(); }, 5000));
  }

  test::TempDir dir;
  test::ScopedMessages msgs;
  test::LoopbackHttpServer server;
  Workspace ws;
  std::unique_ptr<TFKolvanoFirmWare> win;
};

TEST_F(PeriodicCheckTest, ShowsOrHidesTheLinkThenWaitsTwoHours) {
  // The first check is due after 60000 ms, one minute. After every answer, newer or not, the timer
  // restarts at 7200000 ms, which is two hours.
  EXPECT_EQ(win->Timer_Update->interval(), 60000);
  server.body = "VER. 1.105";
  tick();
  waitForAnswer();
  EXPECT_FALSE(win->LL_Update->isHidden());
  const QString download = server.base() + "/Home/download/download.asp#GW52807";
  EXPECT_EQ(win->LL_Update->text(),
            QString("<a href=\"%1\">%2</a>").arg(download, "New Version Available. Click Here for more Details"));
  EXPECT_TRUE(win->Timer_Update->isActive());
  EXPECT_EQ(win->Timer_Update->interval(), 7200000);

  // An older version on the server hides the link that the previous answer showed.
  server.body = "VER. 0.000";
  tick();
  waitForAnswer();
  EXPECT_TRUE(win->LL_Update->isHidden());
  EXPECT_TRUE(win->Timer_Update->isActive());
  EXPECT_EQ(win->Timer_Update->interval(), 7200000);
  // One request per tick, so the two answers cost exactly two requests.
  EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(PeriodicCheckTest, SwitchesTurnedOffDuringTheCheckKeepTheTimerOff) {
  server.mode = test::LoopbackHttpServer::Mode::Silent;
  // A 200 ms timeout ends the silent check quickly, so `waitForAnswer` returns well within its
  // limit.
  win->Update_Check->timeoutMs = 200;
  tick();
  ws.enable_update = false;  // as after OK in the Options window
  win->applyTimerRule();
  waitForAnswer();
  EXPECT_TRUE(win->LL_Update->isHidden());
  // The switch was turned off while the check ran, so the answer must not restart the timer.
  EXPECT_FALSE(win->Timer_Update->isActive());
}

}  // namespace
