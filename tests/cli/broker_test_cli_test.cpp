// kolvane-cli broker-test: the project's saved values against a real broker, every stage in
// words, secrets never printed, nothing written into the project.
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include "params/param_set.h"
#include "text/texts.h"
#include "support/mosquitto_broker.h"
#include "support/test_support.h"

using namespace kv;
using namespace kv::test;

namespace {

// The exit code and the decoded standard output and error of one CLI run.
struct CliRun {
  int exitCode;
  QString out, err;
};

// Runs KOLVANE_CLI broker-test with args and waits up to 30 s. A run that does not finish fails
// the expectation but still returns whatever was read.
CliRun brokerTest(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(KOLVANE_CLI), QStringList{QStringLiteral("broker-test")} + args);
  EXPECT_TRUE(p.waitForFinished(30000));
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Every file of the folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder) {
  // Recurses into subfolders and includes hidden files, so any file the CLI adds or changes shows
  // up in the comparison.
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    files[f] = readFile(f);
  }
  return files;
}

TEST(CliBrokerTest, ReportsEveryStageInWordsAndNeverPrintsSecrets) {
  // Builds the text table only when it is empty, since T() below needs it.
  if (textTable().size() == 0) textTable().build();
  TempDir dir;
  TestCertificates certs(dir.file("pki"));
  ASSERT_TRUE(certs.ok()) << certs.error().toStdString();
  MosquittoBroker broker(certs, dir.path());
  QString error;
  ASSERT_TRUE(broker.start(&error)) << error.toStdString();

  const QString project = dir.file("Demo");
  QDir().mkpath(project + "/Certificates");
  QFile::copy(certs.path("ca.crt"), project + "/Certificates/ca.crt");
  QFile::copy(certs.path("client.crt"), project + "/Certificates/client.crt");
  // The key protected by a pass phrase is copied in as client.key, so the first run has to use the
  // saved pass phrase.
  QFile::copy(certs.path("client-locked.key"), project + "/Certificates/client.key");
  const QString password = QStringLiteral("right password");
  const QString passPhrase = TestCertificates::kKeyPass;
  // Writes ParGen.xml with the port, the MQTT password and whether TLS with client authentication
  // is on; every other value is the same for every run.
  const auto save = [&](int port, const QString& pass, bool clientAuth) {
    ParamSet p;
    p.setText(pk::MQTT_Server_URL, QStringLiteral("localhost"));
    p.setText(pk::MQTT_Server_Port, QString::number(port));
    p.setText(pk::MQTT_Client_ID, QStringLiteral("cli-test"));
    p.setText(pk::MQTT_Username, MosquittoBroker::kUser);
    p.setText(pk::MQTT_Password, pass);
    p.setText(pk::TLS_Enable, clientAuth ? "1" : "0");
    p.setText(pk::TLS_En_Server_Auth, "1");
    p.setText(pk::TLS_Server_Auth_Certificate, "ca.crt");
    p.setText(pk::TLS_En_Client_Auth, clientAuth ? "1" : "0");
    p.setText(pk::TLS_Client_Auth_Certificate, "client.crt");
    p.setText(pk::TLS_Client_Auth_Key, "client.key");
    p.setText(pk::TLS_Client_Auth_Key_Password, passPhrase);
    writeFile(project + "/ParGen.xml", serializeParGen(p));
  };

  // First run: TLS with a client certificate, no MQTT password, and a timeout of 8.
  save(broker.port(MosquittoBroker::TlsClientCert), QString(), true);
  const auto before = snapshot(project);
  CliRun r = brokerTest({project, "--timeout", "8"});
  EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
  QStringList stageLines;
  for (const QString& line : r.out.split(u'\n'))
    if (!line.startsWith(u' ') && line.contains(u':') && line.contains(u" ms)")) stageLines << line.section(u':', 0, 0);
  EXPECT_EQ(stageLines, QStringList({T(1906), T(1907), T(1908), T(1909), T(1910)})) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("Issuer: CN=Kolvane Test CA")) << r.out.toStdString();
  EXPECT_TRUE(r.out.trimmed().endsWith(T(1959)));
  EXPECT_FALSE(r.out.contains(passPhrase));
  EXPECT_EQ(snapshot(project), before);

  // Second run: no TLS, the password listener, and the wrong password "right passwordx" of 14 + 1
  // = 15 bytes, which the JSON shows only as its length.
  save(broker.port(MosquittoBroker::Password), password + "x", false);
  r = brokerTest({project, "--json"});
  EXPECT_EQ(r.exitCode, 1);
  const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
  EXPECT_EQ(o["broker"]["password"].toString(), "<hidden: 15 bytes>");
  const QJsonArray stages = o["stages"].toArray();
  ASSERT_EQ(stages.size(), 5) << r.out.toStdString();
  // Stage 2 is not used without TLS, stage 3 fails on the login and stage 4 is not reached; exit
  // code 1 marks a failed test.
  EXPECT_EQ(stages[2]["verdict"].toString(), "not used");
  EXPECT_EQ(stages[3]["verdict"].toString(), "failed");
  EXPECT_FALSE(stages[3]["detail"].toString().isEmpty());
  EXPECT_EQ(stages[4]["verdict"].toString(), "not reached");
  EXPECT_FALSE(o["passed"].toBool());
  // The wrong password begins with the right one, so this check also shows that neither is
  // printed.
  EXPECT_FALSE(r.out.contains(password)) << r.out.toStdString();

  // A timeout that cannot be read and a project folder that does not exist both give exit code 2.
  EXPECT_EQ(brokerTest({project, "--timeout", "zero"}).exitCode, 2);
  EXPECT_EQ(brokerTest({dir.file("none")}).exitCode, 2);
}

}  // namespace
