// The reachability check, on a clock of the test's own and with an echo client that answers
// from a script; then the system's client against the loopback address.
#include <deque>

#include <QThread>

#include <gtest/gtest.h>

#include "update/echo_client.h"
#include "update/ip_address.h"
#include "update/reachability.h"
#include "scripted_echo.h"

namespace kv {
namespace {

using namespace kv::test;

struct PingCase {
  const char* name;
  std::deque<Answer> script;
  Answer otherwise;
  bool reachable;
  int pingRes;
  size_t requests;      // how many echo requests were sent
  qint64 minMs, maxMs;  // how long the check lasted on the test's clock
};

TEST(ReachabilityCheck, OutcomesOfScriptedNetworks) {
  const PingCase cases[] = {
      {"answers every request", {}, kData, true, PingReplyWithData, 2, 60, 100},
      // A time-out counts as a reply without data and is what the last reply says.
      {"never answers", {}, kSilence, false, PingReplyEmpty, 13, 5000, 5420},
      {"answers without data", {}, kEmpty, false, PingReplyEmpty, 167, 5000, 5420},
      {"one reply then silence", {kData}, kSilence, false, PingReplyEmpty, 14, 5000, 5420},
      // Two replies with data need not follow one another.
      {"silence between two replies", {kData, kSilence, kData}, kSilence, true, PingReplyWithData, 3, 400, 520},
      // A reply later than 400 ms is too late; the next request is answered in time.
      {"late replies", {{Answer::Reply, 10, 450}, kData, kData}, kData, true, PingReplyWithData, 3, 400, 520},
      {"send error", {}, {Answer::SendError}, false, PingNoReply, 1, 0, 0},
      {"error after a reply", {kData}, {Answer::SendError}, false, PingReplyWithData, 2, 30, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    ScriptedEcho echo(clock, c.script, c.otherwise);
    const qint64 start = clock.now;
    const PingOutcome out = sendPing(echo, QStringLiteral("127.0.0.1"), clock.clock());
    EXPECT_EQ(out.reachable, c.reachable);
    EXPECT_EQ(out.pingRes, c.pingRes);
    EXPECT_EQ(echo.addresses.size(), c.requests);
    EXPECT_GE(clock.now - start, c.minMs);
    EXPECT_LE(clock.now - start, c.maxMs);
    // The window is given its events every 10 ms: the pauses cover the whole check.
    EXPECT_EQ(clock.pauses * 10, clock.now - start);
  }
}

TEST(ReachabilityCheck, RequestCarriesTheAddressTextWithSequenceZero) {
  FakeClock clock;
  ScriptedEcho echo(clock, {}, kData);
  sendPing(echo, QStringLiteral("127.000.0.1"), clock.clock());
  ASSERT_EQ(echo.addresses.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(echo.addresses[i], 0x7F000001u);
    EXPECT_EQ(echo.payloads[i], QByteArray("127.000.0.1"));
    EXPECT_EQ(echo.sequences[i], 0);
  }
}

TEST(ReachabilityCheck, FailuresThatAreNotTheDevicesFault) {
  {
    SCOPED_TRACE("address the client cannot use");
    FakeClock clock;
    ScriptedEcho echo(clock, {}, kData);
    const PingOutcome out = sendPing(echo, QStringLiteral("192.168.1"), clock.clock());
    EXPECT_FALSE(out.reachable);
    EXPECT_EQ(out.pingRes, PingNoReply);
    EXPECT_EQ(out.failure, PingOutcome::Failure::Error);
    EXPECT_TRUE(echo.addresses.empty());
  }
  {
    SCOPED_TRACE("no ICMP socket permitted");
    FakeClock clock;
    ScriptedEcho echo(clock, {}, {Answer::NotPermitted});
    const PingOutcome out = sendPing(echo, QStringLiteral("127.0.0.1"), clock.clock());
    EXPECT_FALSE(out.reachable);
    EXPECT_EQ(out.failure, PingOutcome::Failure::NotPermitted);
  }
  {
    SCOPED_TRACE("the window is closed during the check");
    FakeClock clock;
    ScriptedEcho echo(clock, {}, kSilence);
    PingClock c = clock.clock();
    c.stopRequested = [&clock] { return clock.now >= 1700; };
    const PingOutcome out = sendPing(echo, QStringLiteral("127.0.0.1"), c);
    EXPECT_FALSE(out.reachable);
    EXPECT_EQ(out.failure, PingOutcome::Failure::Stopped);
    EXPECT_EQ(clock.now, 1700);
  }
}

// The system's client: a real echo to the loopback address.
TEST(SystemEchoClient, LoopbackAnswersWithData) {
  auto client = makeSystemEchoClient();
  EchoError error;
  const QByteArray data("127.0.0.1");
  if (!client->send(0x7F000001, data, 0, &error)) {
    if (error.notPermitted) GTEST_SKIP() << "no ICMP socket is permitted here: " << error.text.toStdString();
    FAIL() << error.text.toStdString();
  }
  PingOutcome out = sendPing(*client, QStringLiteral("127.0.0.1"), PingClock::system());
  EXPECT_TRUE(out.reachable) << out.error.toStdString();
  EXPECT_EQ(out.pingRes, PingReplyWithData);

  // A reply carries the request's data back.
  ASSERT_TRUE(client->send(0x7F000001, data, 0, &error));
  std::optional<int> bytes;
  for (int i = 0; i < 100 && !bytes; ++i) {
    QThread::msleep(5);
    bytes = client->takeReply();
  }
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, data.size());
}

}  // namespace
}  // namespace kv
