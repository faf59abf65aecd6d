// The version check: reading version texts, the rules on the server's answer, and the HTTP
// request against a server of the test's own on the loopback address.
#include <optional>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "loopback_http_server.h"
#include "shell/version_check.h"

namespace kv {
namespace {

TEST(ConvVersion, ReadsTheFourDigitsAroundThePoint) {
  const struct {
    const char* text;
    int number;
  } cases[] = {
      {"1.104", 1104},
      {"VER. 1.105", 1105},
      {"ver. 2.000", 2000},
      {"VER.  1.200  ", 1200},
      {"1.200", 1200},
      {"1,104", 1104},  // the second character is skipped unread
      {"VER. 1.1", -1},
      {"VER. 1.10", -1},
      {"", -1},
      {"VER.", -1},
      {"VER. x.105", -1},
      {"VER. 1.1a5", -1},
      {"VER. $.105", -1},
      {"VER. -.105", -1},
      {"a b 1.104", -1},  // only the text after the first blank counts
  };
  for (const auto& c : cases) EXPECT_EQ(Conv_Version(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST(VersionAnswer, NewerOnlyWhenTheAnswerNamesABiggerVersion) {
  const struct {
    const char* answer;
    bool newer;
  } cases[] = {
      {"VER. 1.105", true},
      {"ver. 1.105", true},        // lower case
      {"  VER. 2.000\r\n", true},  // trimmed
      {"1.200", true},             // no blank: read whole
      {"VER. 1.104", false},       // the same version
      {"VER. 1.103", false},       // an older one
      {"VER. 0.000", false},
      {"ver. 0.000", false},
      {"", false},
      {" \r\n ", false},
      {"VER. 1.1", false},  // too short to be a version
      {"<html><body>Not found</body></html>", false},
  };
  for (const auto& c : cases) EXPECT_EQ(answerNamesNewerVersion(QString::fromUtf8(c.answer)), c.newer) << c.answer;
}

TEST(VersionAnswer, AnOwnVersionThatDoesNotReadIsNeverOlder) {
  EXPECT_FALSE(answerNamesNewerVersion(QStringLiteral("VER. 9.999"), QStringLiteral("dev")));
}

TEST(VersionAddresses, QueryAndDownloadPageOnTheGivenServer) {
  EXPECT_EQ(versionQueryUrl(QStringLiteral("http://h:8")),
            QStringLiteral("http://h:8/home/download/GetversionSW.asp?nomesw=CF52807"));
  EXPECT_EQ(downloadPageUrl(QStringLiteral("http://h:8")),
            QStringLiteral("http://h:8/Home/download/download.asp#GW52807"));
}

// Runs one check against `server` and returns its result, or nothing when no result came.
std::optional<bool> runCheck(const QString& server, int timeoutMs = 3000, qint64* tookMs = nullptr) {
  VersionCheck check;
  check.server = server;
  check.timeoutMs = timeoutMs;
  QSignalSpy spy(&check, &VersionCheck::finished);
  QElapsedTimer clock;
  clock.start();
  check.Check_Version();
  EXPECT_TRUE(check.running());
  if (!spy.wait(timeoutMs + 5000)) return std::nullopt;
  if (tookMs) *tookMs = clock.elapsed();
  QTest::qWait(50);  // a second report would arrive here
  EXPECT_EQ(spy.count(), 1);
  EXPECT_FALSE(check.running());
  return spy.at(0).at(0).toBool();
}

TEST(VersionCheckHttp, AsksForThisSoftwareAndComparesTheAnswer) {
  const struct {
    int status;
    const char* body;
    bool newer;
  } cases[] = {
      {200, "VER. 1.105", true},  {200, "ver. 1.105\r\n", true},
      {200, "VER. 1.104", false}, {200, "VER. 0.000", false},
      {200, "", false},           {404, "VER. 9.999", false},  // an error page never counts, whatever it says
      {500, "VER. 9.999", false}, {204, "", false},
  };
  for (const auto& c : cases) {
    test::LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    server.status = c.status;
    server.body = c.body;
    EXPECT_EQ(runCheck(server.base()), std::optional<bool>(c.newer)) << c.status << " " << c.body;
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].startsWith("GET /home/download/GetversionSW.asp?nomesw=CF52807 HTTP/1."))
        << server.requests[0].constData();
  }
}

TEST(VersionCheckHttp, FailuresMeanNoNewerVersion) {
  EXPECT_EQ(runCheck(test::LoopbackHttpServer::refusingBase()), std::optional<bool>(false));

  test::LoopbackHttpServer garbage;
  garbage.mode = test::LoopbackHttpServer::Mode::Garbage;
  EXPECT_EQ(runCheck(garbage.base()), std::optional<bool>(false));

  test::LoopbackHttpServer huge;
  huge.body = "VER. 1.105" + QByteArray(200 * 1024, ' ');
  EXPECT_EQ(runCheck(huge.base()), std::optional<bool>(false));
}

TEST(VersionCheckHttp, FollowsARedirectOnlyOnTheSameHost) {
  const struct {
    const char* target;  // where the redirect points
    bool followed;
  } cases[] = {{"127.0.0.1", true}, {"127.0.0.2", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    test::LoopbackHttpServer target(c.target);
    ASSERT_TRUE(target.listening());
    target.body = "VER. 9.999";
    test::LoopbackHttpServer first;
    first.status = 302;
    first.location = (target.base() + QStringLiteral("/elsewhere")).toLatin1();
    EXPECT_EQ(runCheck(first.base()), std::optional<bool>(c.followed));
    EXPECT_EQ(target.requests.size(), c.followed ? 1 : 0);
  }
}

TEST(VersionCheckHttp, GivesUpOnAServerThatNeverAnswers) {
  test::LoopbackHttpServer silent;
  silent.mode = test::LoopbackHttpServer::Mode::Silent;
  qint64 took = 0;
  EXPECT_EQ(runCheck(silent.base(), 300, &took), std::optional<bool>(false));
  EXPECT_GE(took, 250);  // it did wait for the answer first
  EXPECT_EQ(silent.requests.size(), 1);
}

TEST(VersionCheckHttp, CancelDropsTheCheckWithoutAReport) {
  test::LoopbackHttpServer silent;
  silent.mode = test::LoopbackHttpServer::Mode::Silent;
  VersionCheck check;
  check.server = silent.base();
  QSignalSpy spy(&check, &VersionCheck::finished);
  check.Check_Version();
  check.Check_Version();  // a second start while running is ignored
  ASSERT_TRUE(QTest::qWaitFor([&] { return silent.requests.size() == 1; }, 3000));
  check.cancel();
  EXPECT_FALSE(check.running());
  QTest::qWait(100);
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(silent.requests.size(), 1);
}

}  // namespace
}  // namespace kv
