// The system's echo client where the system decides: an unprivileged echo socket where the group
// range allows one, a plain refusal where nothing is allowed, and a host that never answers. Each
// case runs this program again in a network namespace of its own (only a loopback interface) as
// an unprivileged user; nothing leaves the namespace.
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "update/echo_client.h"
#include "update/reachability.h"

namespace kv {
namespace {

bool inChild() { return !qEnvironmentVariableIsEmpty("KV_ECHO_NAMESPACE_CHILD"); }

// The checks made inside the namespace; registered only there, so that they never show up as
// skipped tests of the normal run.
void unprivilegedSocketReachesLoopback() {
  auto client = makeSystemEchoClient();
  const PingOutcome out = sendPing(*client, QStringLiteral("127.0.0.1"), PingClock::system());
  EXPECT_TRUE(out.reachable) << out.error.toStdString();
}

void noIcmpSocketIsPlainlyRefused() {
  auto client = makeSystemEchoClient();
  const PingOutcome out = sendPing(*client, QStringLiteral("127.0.0.1"), PingClock::system());
  EXPECT_FALSE(out.reachable);
  EXPECT_EQ(out.failure, PingOutcome::Failure::NotPermitted);
  EXPECT_EQ(out.pingRes, PingNoReply);
}

void silentHostTimesOut() {
  auto client = makeSystemEchoClient();
  const PingOutcome out = sendPing(*client, QStringLiteral("127.0.0.1"), PingClock::system());
  EXPECT_FALSE(out.reachable);
  EXPECT_EQ(out.failure, PingOutcome::Failure::None);
  EXPECT_EQ(out.pingRes, PingReplyEmpty);  // "Device Not Found!"
}

class ChildCheck : public ::testing::Test {
 public:
  explicit ChildCheck(void (*check)()) : check_(check) {}
  void TestBody() override { check_(); }

 private:
  void (*check_)();
};

const bool childChecksRegistered = [] {
  if (!inChild()) return false;
  const std::pair<const char*, void (*)()> checks[] = {
      {"UnprivilegedSocketReachesLoopback", unprivilegedSocketReachesLoopback},
      {"NoIcmpSocketIsPlainlyRefused", noIcmpSocketIsPlainlyRefused},
      {"SilentHostTimesOut", silentHostTimesOut},
  };
  for (const auto& [name, check] : checks)
    ::testing::RegisterTest("EchoInNamespace", name, nullptr, nullptr, __FILE__, __LINE__,
                            [check = check]() -> ::testing::Test* { return new ChildCheck(check); });
  return true;
}();

TEST(SystemEchoClient, InNamespaces) {
  if (inChild()) GTEST_SKIP() << "already inside a namespace";
  const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
  const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
  if (geteuid() != 0 || unshare.isEmpty() || setpriv.isEmpty())
    GTEST_SKIP() << "needs root, unshare and setpriv to make network namespaces";
  const struct {
    const char* test;
    const char* sysctls;
  } cases[] = {
      {"UnprivilegedSocketReachesLoopback", "net.ipv4.ping_group_range='0 2147483647'"},
      {"NoIcmpSocketIsPlainlyRefused", "net.ipv4.ping_group_range='1 0'"},
      {"SilentHostTimesOut", "net.ipv4.ping_group_range='0 2147483647' net.ipv4.icmp_echo_ignore_all=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.test);
    const QString script =
        QStringLiteral(
            "ip link set lo up && sysctl -qw %1 && "
            "exec %2 --reuid=65534 --regid=65534 --clear-groups \"$0\" --gtest_filter=EchoInNamespace.%3")
            .arg(QLatin1String(c.sysctls), setpriv, QLatin1String(c.test));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_ECHO_NAMESPACE_CHILD"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(unshare, {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                      QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAll());
    if (p.exitCode() != 0 && !out.contains(QStringLiteral("[ RUN")))
      GTEST_SKIP() << "cannot make a network namespace here: " << out.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[       OK ] EchoInNamespace.%1").arg(QLatin1String(c.test))))
        << out.toStdString();
  }
}

}  // namespace
}  // namespace kv
