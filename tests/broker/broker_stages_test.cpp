// The broker test against a real mosquitto broker on loopback: each stage's verdict and reason
// for the faults installers meet (wrong port, login, CA, expired or foreign certificate, client
// certificate, key pass phrase, a port that never answers), Cancel, and the settings taken from
// the parameter set as the compiler takes them.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>
#include <mosquitto.h>

#include "broker/broker_test.h"
#include "broker/broker_test_job.h"
#include "params/param_set.h"
#include "support/mosquitto_broker.h"
#include "support/test_support.h"

using namespace kv;
using namespace kv::test;

namespace {

using B = MosquittoBroker;
using R = StageReason;
using V = StageVerdict;

// Starts a mosquitto broker with the test certificates for each test; the helpers build settings
// aimed at one of its listeners.
class BrokerStages : public ::testing::Test {
 protected:
  // Stops the test at once if the certificates could not be made or the broker did not start.
  void SetUp() override {
    ASSERT_TRUE(certs.ok()) << certs.error().toStdString();
    QString error;
    ASSERT_TRUE(broker.start(&error)) << error.toStdString();
  }
  // Loopback settings for the given listener's port, without TLS or login.
  BrokerSettings plain(B::Listener l) const {
    BrokerSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = broker.port(l);
    s.clientId = QStringLiteral("kolvane-test");
    s.cleanSession = true;
    s.keepAlive = 30;
    return s;
  }
  // Turns on TLS with server authentication and trusts the PEM text of the named test certificate;
  // passing other-ca.crt or server.crt changes what is trusted.
  BrokerSettings tls(B::Listener l, const char* trusted = "ca.crt") const {
    BrokerSettings s = plain(l);
    s.tls = s.serverAuth = true;
    s.serverCertificate = certs.pem(trusted);
    return s;
  }
  // Adds client authentication with client.crt and the given key. The CA is always ca.crt, so
  // between cases only the key and the pass phrase vary.
  BrokerSettings withClientCertificate(B::Listener l, const char* key, const QString& pass) const {
    BrokerSettings s = tls(l);
    s.clientAuth = true;
    s.caCertificate = certs.pem("ca.crt");
    s.clientCertificate = certs.pem("client.crt");
    s.clientKey = certs.pem(key);
    s.keyPassPhrase = pass;
    return s;
  }
  // Runs the test synchronously with a cancel flag that is never set, so only the timeout or the
  // broker can end a run.
  static BrokerTestResult run(const BrokerSettings& s, int timeoutMs = 5000, bool projectMessages = false) {
    BrokerTestOptions o;
    o.timeoutMs = timeoutMs;
    o.projectMessages = projectMessages;
    std::atomic<bool> cancel{false};
    return runBrokerTest(s, o, {}, cancel);
  }

  // Members are built in declaration order: certs writes into dir, and broker needs both, so these
  // three declarations must keep this order.
  TempDir dir;
  TestCertificates certs{dir.path()};
  MosquittoBroker broker{certs, dir.path()};
};

// Writes one line per stage, with the enum values as numbers; SCOPED_TRACE shows this when an
// expectation fails.
std::string describe(const BrokerTestResult& r) {
  std::string t;
  for (const StageReport& s : r.stages)
    t += "stage " + std::to_string(int(s.stage)) + ": verdict " + std::to_string(int(s.verdict)) + ", reason " +
         std::to_string(int(s.reason)) + ", " + s.arg.toStdString() + "\n";
  return t;
}

// The stage a run stopped at: every stage before it passed or was not used (a value of the
// project that cannot be used stops the test before anything is sent), every stage after it was
// not reached.
void expectStoppedAt(const BrokerTestResult& r, BrokerStage stage, V verdict, R reason, bool beforeSending = false) {
  // The lookups by stage index below need one report for every stage, ordered by stage value.
  ASSERT_EQ(r.stages.size(), size_t(kBrokerStageCount));
  SCOPED_TRACE(describe(r));
  for (const StageReport& s : r.stages) {
    // With beforeSending, stages after Resolve may also be Skipped, because a value found unusable
    // stops the run before the network is used.
    if (s.stage < stage) {
      const bool ok = s.verdict == V::Passed || s.verdict == V::NotUsed ||
                      (beforeSending && s.stage > BrokerStage::Resolve && s.verdict == V::Skipped);
      EXPECT_TRUE(ok) << "stage " << int(s.stage);
    }
    // NotUsed is accepted after the stop as well, since the TLS stage reports it for plain
    // settings.
    if (s.stage > stage) EXPECT_TRUE(s.verdict == V::Skipped || s.verdict == V::NotUsed) << "stage " << int(s.stage);
  }
  EXPECT_EQ(int(r.stages[size_t(stage)].verdict), int(verdict));
  EXPECT_EQ(int(r.stages[size_t(stage)].reason), int(reason));
  EXPECT_FALSE(r.passed());
}

// Each set of right values passes every stage; only the TLS stage is NotUsed, and only when TLS is
// off.
TEST_F(BrokerStages, EveryStagePassesWithTheRightValues) {
  struct Case {
    const char* name;
    BrokerSettings settings;
  };
  BrokerSettings login = plain(B::Password);
  login.username = B::kUser;
  login.password = B::kPassword;
  BrokerSettings byName = tls(B::Tls);
  byName.host = QStringLiteral("localhost");          // checked against the certificate's DNS name
  BrokerSettings pinned = tls(B::Tls, "server.crt");  // the broker's own certificate as the trust
  BrokerSettings unchecked = tls(B::Tls, "other-ca.crt");
  unchecked.serverAuth = false;  // TLS without server authentication takes any certificate
  const Case cases[] = {
      {"plain", plain(B::Plain)},
      {"user and password", login},
      {"TLS with the CA", tls(B::Tls)},
      {"TLS by host name", byName},
      {"TLS with the broker's certificate", pinned},
      {"TLS without server authentication", unchecked},
      {"client certificate", withClientCertificate(B::TlsClientCert, "client.key", QString())},
      {"client key with its pass phrase",
       withClientCertificate(B::TlsClientCert, "client-locked.key", TestCertificates::kKeyPass)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BrokerTestResult r = run(c.settings);
    for (const StageReport& s : r.stages)
      EXPECT_EQ(int(s.verdict), int(s.stage == BrokerStage::Tls && !c.settings.tls ? V::NotUsed : V::Passed))
          << "stage " << int(s.stage) << ": " << s.arg.toStdString();
    EXPECT_TRUE(r.passed());
    // A certificate is reported exactly when TLS is on. Its verified flag follows serverAuth, so
    // the unchecked case passes with an unverified certificate.
    const StageReport& t = r.stages[size_t(BrokerStage::Tls)];
    ASSERT_EQ(t.certificate.has_value(), c.settings.tls);
    if (t.certificate) {
      EXPECT_EQ(t.certificate->subject, u"CN=localhost");
      EXPECT_EQ(t.certificate->issuer, u"CN=Kolvane Test CA");
      EXPECT_LT(t.certificate->notBefore, QDateTime::currentDateTimeUtc());
      EXPECT_GT(t.certificate->notAfter, QDateTime::currentDateTimeUtc().addDays(300));
      EXPECT_EQ(t.certificate->verified, c.settings.serverAuth);
    }
  }
}

// Each case changes one value of otherwise working settings and names the stage, verdict and
// reason the run must stop with.
TEST_F(BrokerStages, EachFaultStopsAtItsStageWithItsReason) {
  struct Case {
    const char* name;
    BrokerSettings settings;
    BrokerStage stage;
    V verdict;
    R reason;
    bool beforeSending = false;
  };
  BrokerSettings noHost = plain(B::Plain);
  noHost.host.clear();
  BrokerSettings closed = plain(B::Plain);
  // A loopback port that the case expects the TCP stage to find refused.
  closed.port = freeLoopbackPort();
  BrokerSettings wrongPassword = plain(B::Password);
  wrongPassword.username = B::kUser;
  wrongPassword.password = QStringLiteral("wrong password");
  // The password listener with no credentials at all must be refused, just as it is with a wrong
  // password.
  BrokerSettings anonymous = plain(B::Password);
  // An empty client ID needs a clean session. This is caught before anything is sent, so the case
  // sets beforeSending.
  BrokerSettings emptyId = plain(B::Plain);
  emptyId.clientId.clear();
  emptyId.cleanSession = false;
  // Plain MQTT to the TLS listener: the TCP connect succeeds, and the run is expected to stop at
  // the MQTT stage with the connection closed.
  BrokerSettings plainToTls = plain(B::Tls);
  BrokerSettings noServerCert = tls(B::Tls);
  noServerCert.serverCertificate = "ca.crt";  // a name of a file that is not there: the text itself
  const Case cases[] = {
      {"no server", noHost, BrokerStage::Resolve, V::Failed, R::NoServer},
      {"nothing listens", closed, BrokerStage::Tcp, V::Failed, R::ConnectionRefused},
      {"wrong password", wrongPassword, BrokerStage::Mqtt, V::Failed, R::NotAuthorised},
      {"no login", anonymous, BrokerStage::Mqtt, V::Failed, R::NotAuthorised},
      {"empty client ID without clean session", emptyId, BrokerStage::Mqtt, V::Failed, R::ClientIdNeedsCleanSession,
       true},
      {"wrong CA", tls(B::Tls, "other-ca.crt"), BrokerStage::Tls, V::Failed, R::UnknownIssuer},
      {"expired", tls(B::TlsExpired), BrokerStage::Tls, V::Failed, R::CertificateExpired},
      {"name mismatch", tls(B::TlsOtherHost), BrokerStage::Tls, V::Failed, R::NameMismatch},
      {"server certificate not readable", noServerCert, BrokerStage::Tls, V::Failed, R::ServerCertificateUnreadable,
       true},
      {"client certificate missing", tls(B::TlsClientCert), BrokerStage::Tls, V::Failed, R::RefusedByBroker},
      {"wrong pass phrase", withClientCertificate(B::TlsClientCert, "client-locked.key", "wrong"), BrokerStage::Tls,
       V::Failed, R::KeyPassPhraseWrong, true},
      {"no pass phrase", withClientCertificate(B::TlsClientCert, "client-locked.key", ""), BrokerStage::Tls, V::Failed,
       R::KeyPassPhraseMissing, true},
      {"key of another certificate", withClientCertificate(B::TlsClientCert, "server.key", ""), BrokerStage::Tls,
       V::Failed, R::KeyDoesNotMatch, true},
      {"plain MQTT to a TLS port", plainToTls, BrokerStage::Mqtt, V::Failed, R::ConnectionClosed},
      {"TLS to a plain port", tls(B::Plain), BrokerStage::Tls, V::Failed, R::TlsFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectStoppedAt(run(c.settings), c.stage, c.verdict, c.reason, c.beforeSending);
  }
}

// The run gets a 1200 ms timeout. Finishing within 4000 ms, below run's default of 5000, shows
// that the given timeout was used. Without TLS the run waits for the MQTT answer, and with TLS it
// waits for the handshake, so the stop stage differs.
TEST_F(BrokerStages, APortThatNeverAnswersGivesUpAtTheTimeOut) {
  QTcpServer silent;  // accepts (the system completes the connection) and never says a word
  ASSERT_TRUE(silent.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
  for (bool withTls : {false, true}) {
    SCOPED_TRACE(withTls);
    BrokerSettings s = withTls ? tls(B::Plain) : plain(B::Plain);
    s.port = silent.serverPort();
    QElapsedTimer t;
    t.start();
    const BrokerTestResult r = run(s, 1200);
    EXPECT_LT(t.elapsed(), 4000);
    expectStoppedAt(r, withTls ? BrokerStage::Tls : BrokerStage::Mqtt, V::TimedOut, R::NoAnswer);
  }
}

// A retained message on `topic`, or nothing within a second.
QByteArray retainedOn(int port, const QByteArray& topic) {
  // Seen is passed to the client as its user data, and the callback stores each payload it
  // receives there.
  struct Seen {
    QByteArray payload;
  } seen;
  // The client has no ID and a clean session. mosquitto_loop is driven by hand in 50 ms steps
  // until a payload arrives or 1 s passes. A failed connect, no message and an empty retained
  // payload all return an empty array.
  mosquitto* m = mosquitto_new(nullptr, true, &seen);
  mosquitto_message_callback_set(m, [](mosquitto*, void* v, const mosquitto_message* msg) {
    static_cast<Seen*>(v)->payload = QByteArray(static_cast<const char*>(msg->payload), msg->payloadlen);
  });
  if (mosquitto_connect(m, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS) {
    mosquitto_subscribe(m, nullptr, topic.constData(), 0);
    QElapsedTimer t;
    t.start();
    while (seen.payload.isEmpty() && t.elapsed() < 1000) mosquitto_loop(m, 50, 1);
  }
  mosquitto_destroy(m);
  return seen.payload;
}

// The project's will and connection message are set, but they are sent only with projectMessages.
// Without it the run passes despite the wildcard will, and nothing is retained. With it, the
// wildcard will stops the run before sending. Once the will topic is valid, the retained
// connection message hello is on the broker.
TEST_F(BrokerStages, TheProjectsWillAndConnectionMessageAreSentOnlyWhenAskedFor) {
  BrokerSettings s = plain(B::Plain);
  s.will = true;
  s.willTopic = QStringLiteral("converter/#");  // a broker refuses a will topic with a wildcard
  s.willMessage = QStringLiteral("gone");
  s.connectionMessage = true;
  s.connectionRetained = true;
  s.connectionTopic = QStringLiteral("converter/online");
  s.connectionText = QStringLiteral("hello");

  EXPECT_TRUE(run(s).passed());
  EXPECT_EQ(retainedOn(broker.port(B::Plain), "converter/online"), "");

  expectStoppedAt(run(s, 5000, true), BrokerStage::Mqtt, V::Failed, R::InvalidWill, true);
  s.willTopic = QStringLiteral("converter/state");
  EXPECT_TRUE(run(s, 5000, true).passed());
  EXPECT_EQ(retainedOn(broker.port(B::Plain), "converter/online"), "hello");
}

// For plain settings, stageStarted fires only for the four stages in use, leaving out TLS, while
// stageDone reports every stage in stage order.
TEST_F(BrokerStages, TheJobReportsStagesAsTheyHappenAndCancelEndsItAtOnce) {
  BrokerTestJob job;
  std::vector<BrokerStage> started;
  std::vector<std::pair<BrokerStage, V>> done;
  QObject::connect(&job, &BrokerTestJob::stageStarted, [&](BrokerStage s) { started.push_back(s); });
  QObject::connect(&job, &BrokerTestJob::stageDone, [&](const StageReport& r) {
    done.push_back({r.stage, r.verdict});
  });
  QSignalSpy finished(&job, &BrokerTestJob::finished);

  BrokerTestOptions o;
  job.start(plain(B::Plain), o);
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_TRUE(job.result().passed());
  const std::vector<BrokerStage> all{BrokerStage::Resolve, BrokerStage::Tcp, BrokerStage::Mqtt, BrokerStage::RoundTrip};
  EXPECT_EQ(started, all);
  ASSERT_EQ(done.size(), size_t(kBrokerStageCount));
  for (int i = 0; i < kBrokerStageCount; ++i) EXPECT_EQ(done[size_t(i)].first, BrokerStage(i));

  // The second run targets a port that never answers and has a 60 s timeout, so only cancel can
  // end it quickly.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
  BrokerSettings s = plain(B::Plain);
  s.port = silent.serverPort();
  o.timeoutMs = 60000;
  started.clear();
  job.start(s, o);
  EXPECT_TRUE(job.running());
  // Waits until the MQTT stage has started, which means the TCP connect is done and the job is
  // waiting on the silent server.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !started.empty() && started.back() == BrokerStage::Mqtt; }, 5000));
  QElapsedTimer t;
  t.start();
  // cancel must return within 100 ms. By then the job must be stopped, finished must have been
  // emitted a second time, the MQTT stage must be Cancelled and the round trip Skipped.
  job.cancel();
  EXPECT_LT(t.elapsed(), 100);
  EXPECT_FALSE(job.running());
  ASSERT_EQ(finished.size(), 2);
  const auto& r = job.result();
  EXPECT_EQ(r.stages[size_t(BrokerStage::Mqtt)].verdict, V::Cancelled);
  EXPECT_EQ(r.stages[size_t(BrokerStage::RoundTrip)].verdict, V::Skipped);
  // Nothing of the cancelled run arrives later.
  QTest::qWait(300);
  // After 300 ms of event processing the count is still 2, so the cancelled run emits nothing
  // late.
  EXPECT_EQ(finished.size(), 2);
}

// brokerSettingsFrom reads the parameter set as the compiler does. $22B3 is read as hex 0x22B3 =
// 8883, and a keep-alive of 65596 kept in 16 bits becomes 65596 - 65536 = 60.
TEST(BrokerSettingsFromProject, ValuesAreTakenAsTheCompilerTakesThem) {
  TempDir dir;
  const QString certificates = dir.file("Certificates");
  ASSERT_TRUE(QDir().mkpath(certificates));
  writeFile(certificates + "/ca.crt", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
  ParamSet p;
  p.setText(pk::MQTT_Server_URL, QStringLiteral("broker.example"));
  p.setText(pk::MQTT_Server_Port, QStringLiteral("$22B3"));
  p.setText(pk::MQTT_Keep_Alive, QStringLiteral("65596"));  // kept in 16 bits, as in the image
  p.setText(pk::MQTT_Clean_Session, QStringLiteral("1"));
  p.setText(pk::MQTT_Password, QStringLiteral("pw"));
  p.setText(pk::TLS_Enable, QStringLiteral("1"));
  p.setText(pk::TLS_En_Server_Auth, QStringLiteral("1"));
  // A value naming a file in the project's Certificates folder is replaced by the file's contents,
  // with line ends turned into CRLF. A name with no file behind it, such as missing.crt, and PEM
  // text given directly both stay as typed.
  p.setText(pk::TLS_Server_Auth_Certificate, QStringLiteral("ca.crt"));
  p.setText(pk::TLS_En_Client_Auth, QStringLiteral("1"));
  p.setText(pk::TLS_Client_CA_Certificate, QStringLiteral("missing.crt"));
  p.setText(pk::TLS_Client_Auth_Certificate, QStringLiteral("-----BEGIN CERTIFICATE-----\r\nBBBB"));
  BrokerSettings s;
  QString error;
  ASSERT_TRUE(brokerSettingsFrom(p, dir.path(), &s, &error)) << error.toStdString();
  EXPECT_EQ(s.host, u"broker.example");
  EXPECT_EQ(s.port, 8883);
  EXPECT_EQ(s.keepAlive, 60);
  EXPECT_TRUE(s.cleanSession);
  EXPECT_EQ(s.password, u"pw");
  EXPECT_TRUE(s.tls && s.serverAuth && s.clientAuth);
  EXPECT_EQ(s.serverCertificate, "-----BEGIN CERTIFICATE-----\r\nAAAA\r\n-----END CERTIFICATE-----\r\n");
  EXPECT_EQ(s.caCertificate, "missing.crt");
  EXPECT_EQ(s.clientCertificate, "-----BEGIN CERTIFICATE-----\r\nBBBB");
  // No client key value is set, so the client key comes out empty.
  EXPECT_EQ(s.clientKey, "");

  // A certificate name that leads out of the project through a link is refused, as the compiler
  // refuses it; without a project no file is read at all.
  writeFile(dir.file("outside.key"), "secret");
  // client.key links to a file outside the project, and the project's Certificates folder is
  // itself a link. Reading the key must fail with an error that mentions the link.
  ASSERT_TRUE(QFile::link(dir.file("outside.key"), certificates + "/client.key"));
  const QString project = dir.file("Demo");
  ASSERT_TRUE(QDir().mkpath(project));
  ASSERT_TRUE(QFile::link(certificates, project + "/Certificates"));
  p.setText(pk::TLS_Client_Auth_Key, QStringLiteral("client.key"));
  EXPECT_FALSE(brokerSettingsFrom(p, project, &s, &error));
  EXPECT_TRUE(error.contains(u"link")) << error.toStdString();
  // With an empty project folder the names are kept as text, so ca.crt and client.key are not
  // read.
  ASSERT_TRUE(brokerSettingsFrom(p, QString(), &s, &error));
  EXPECT_EQ(s.serverCertificate, "ca.crt");
  EXPECT_EQ(s.clientKey, "client.key");
}

}  // namespace
