#pragma once
// The broker test: connects to the project's MQTT broker as the converter would (server, port,
// client ID, keep-alive, clean session, user name and password, optionally the last will; TLS with
// server and client authentication), subscribes to a test topic, publishes one message to it and
// waits for it to come back, then disconnects. Each stage gets its own verdict, time and reason.
//
// The MQTT and TLS work is libmosquitto's and OpenSSL's: this file only chooses the settings,
// loads the certificates into an OpenSSL context and watches what happens.
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kv {

class ParamSet;

// The values the test uses, taken from the parameter set as the compiler takes them.
struct BrokerSettings {
  QString host;
  int port = 1883;
  QString clientId;
  int keepAlive = 0;  // seconds
  bool cleanSession = false;
  QString username;
  QString password;  // secret
  bool will = false;
  QString willTopic, willMessage;
  int willQoS = 0;
  bool willRetained = false;
  bool connectionMessage = false;
  QString connectionTopic, connectionText;
  bool connectionRetained = false;

  bool tls = false;
  bool serverAuth = false;
  QByteArray serverCertificate;  // PEM: the CA, or the broker's own certificate
  bool clientAuth = false;
  QByteArray caCertificate;      // PEM: sent with the client certificate as its chain
  QByteArray clientCertificate;  // PEM
  QByteArray clientKey;          // PEM, secret
  QString keyPassPhrase;         // secret
};

// The settings of a parameter set; certificate values are read from the Certificates folder of
// `projectPath` as the compiler reads them (no files without a project). False with the reason
// when a named certificate file cannot be read or lies outside the project.
bool brokerSettingsFrom(const ParamSet& p, const QString& projectPath, BrokerSettings* out, QString* error);

struct BrokerTestOptions {
  int timeoutMs = 10000;         // the whole test gives up after this time
  bool projectMessages = false;  // send the last will and publish the connection message
  QString topic;                 // the test topic; empty: one made up for this run
};

enum class BrokerStage { Resolve, Tcp, Tls, Mqtt, RoundTrip };
constexpr int kBrokerStageCount = 5;

// NotUsed: the project does not use the stage (TLS switched off); Skipped: not reached.
enum class StageVerdict { Passed, Failed, Skipped, NotUsed, TimedOut, Cancelled };

// Why a stage ended as it did. `arg` of the report adds the detail where a reason has one.
enum class StageReason {
  None,
  // name resolution
  NoServer,
  UnknownHost,
  ResolveFailed,
  // TCP
  ConnectionRefused,
  ConnectFailed,
  NoAnswer,
  // TLS: the values of the project
  NoServerCertificate,
  ServerCertificateUnreadable,
  ClientCertificateMissing,
  ClientCertificateUnreadable,
  CaCertificateUnreadable,
  ClientKeyMissing,
  ClientKeyUnreadable,
  KeyPassPhraseWrong,
  KeyPassPhraseMissing,
  KeyDoesNotMatch,
  // TLS: the handshake
  UnknownIssuer,
  CertificateExpired,
  CertificateNotYetValid,
  NameMismatch,
  VerifyFailed,
  RefusedByBroker,
  TlsFailed,
  // MQTT
  ClientIdNeedsCleanSession,
  InvalidWill,
  BadProtocolVersion,
  IdentifierRejected,
  ServerUnavailable,
  BadUserNameOrPassword,
  NotAuthorised,
  RefusedOther,
  ConnectionClosed,
  // round trip
  SubscribeRefused,
  MessageNotBack,
};

struct CertificateInfo {
  QString subject, issuer;
  QDateTime notBefore, notAfter;
  bool verified = false;  // checked against the project's certificate
};

struct StageReport {
  BrokerStage stage = BrokerStage::Resolve;
  StageVerdict verdict = StageVerdict::Skipped;
  StageReason reason = StageReason::None;
  QString arg;                                 // a detail: the system's or the library's words, a code, the addresses
  qint64 ms = 0;                               // time the stage took
  std::optional<CertificateInfo> certificate;  // the TLS stage: the broker's certificate
};

// Reports of a whole run, one per stage in stage order.
struct BrokerTestResult {
  std::vector<StageReport> stages;
  bool passed() const;
};

// Runs the test on the calling thread (it blocks until done: run it on a worker thread).
// `stageStarted` / `stageDone` are called on that thread as the stages begin and end.
// `cancel` is polled often; once set, the current stage ends as Cancelled.
struct BrokerTestObserver {
  std::function<void(BrokerStage)> stageStarted;
  std::function<void(const StageReport&)> stageDone;
};
BrokerTestResult runBrokerTest(const BrokerSettings& settings, const BrokerTestOptions& options,
                               const BrokerTestObserver& observer, const std::atomic<bool>& cancel);

}  // namespace kv
