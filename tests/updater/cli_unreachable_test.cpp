// kolvane-cli update exits 3 when the converter cannot be reached. On this machine's loopback every
// address answers, so each case runs the command in a network namespace of its own (only a
// loopback interface, with the echo answers or the echo sockets switched off there): a converter
// that never answers, and a computer that permits no echo request. Nothing leaves the namespace.
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace kv {
namespace {

// Everyone may read, write and enter: the command may run as an unprivileged user.
void openToEveryone(const QString& folder) {
  const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup |
                   QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  QFile::setPermissions(folder, all);
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) QFile::setPermissions(it.next(), all);
}

TEST(CliUpdateUnreachable, ExitsThreeInANamespaceWhereNothingAnswers) {
  const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
  const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
  if (geteuid() != 0 || unshare.isEmpty() || setpriv.isEmpty())
    GTEST_SKIP() << "needs root, unshare and setpriv to make network namespaces";

  test::TempDir ws;
  const QString cli = ws.file(QStringLiteral("kolvane-cli"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KOLVANE_CLI), cli));
  const QString project = ws.file(QStringLiteral("PROJECTS/Far"));
  ASSERT_TRUE(QDir().mkpath(project));
  test::writeFile(project + QStringLiteral("/ParGen.xml"),
                  "<Par_Gen><J1939_BAUDRATE>3</J1939_BAUDRATE></Par_Gen><!--SW_VERSION = 1.104-->");

  const struct {
    const char* name;
    const char* sysctls;
    bool unprivileged;  // run as nobody, without the right to raw sockets
    const char* says;
  } cases[] = {
      {"a converter that never answers", "net.ipv4.icmp_echo_ignore_all=1", false,
       "127.0.0.9: not reachable: Device Not Found!\n"},
      {"no echo request permitted", "net.ipv4.ping_group_range='1 0'", true,
       "127.0.0.9: not checked: this computer permits this program no ICMP echo request ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(project + QStringLiteral("/bin")).removeRecursively();
    openToEveryone(ws.path());
    const QString run =
        c.unprivileged ? setpriv + QStringLiteral(" --reuid=65534 --regid=65534 --clear-groups ") : QString();
    const QString script =
        QStringLiteral(
            "ip link set lo up && sysctl -qw %1 && exec %2\"$0\" update \"$1\" --address 127.0.0.9 --configuration")
            .arg(QLatin1String(c.sysctls), run);
    QProcess p;
    p.start(unshare, {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"), script, cli, project});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput()), err = QString::fromUtf8(p.readAllStandardError());
    if (p.exitCode() != 3 && !err.contains(QStringLiteral("checking 127.0.0.9")))
      GTEST_SKIP() << "cannot make a network namespace here (exit code " << p.exitCode() << "): " << out.toStdString()
                   << err.toStdString();
    EXPECT_EQ(p.exitCode(), 3) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.startsWith(QLatin1String(c.says))) << out.toStdString();
    if (c.unprivileged) {
      EXPECT_TRUE(out.contains(QStringLiteral("setcap cap_net_raw+ep kolvane-cli"))) << out.toStdString();
    }
    // The attempt is on the site record, with its exit code.
    const QString log = QString::fromUtf8(test::readFile(project + QStringLiteral("/bin/update.log")));
    EXPECT_TRUE(log.contains(QStringLiteral(" 127.0.0.9 --configuration exit=3 "))) << log.toStdString();
  }
}

}  // namespace
}  // namespace kv
