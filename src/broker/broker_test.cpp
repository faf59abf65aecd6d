/*
 * Tests the connection to an MQTT broker in stages (name resolution, TCP, TLS, MQTT connect, a
 * publish and subscribe round trip) using getaddrinfo, OpenSSL and libmosquitto.
 * brokerSettingsFrom reads the project's parameters into BrokerSettings, reading certificate
 * values only where the TLS switches need them. runBrokerTest then runs a Run, which fills a
 * report for every stage up front and goes through the stages in order, stopping at the first that
 * fails. Every waiting loop checks the shared cancel flag and one deadline for the whole run.
 * OpenSSL callbacks reach a TlsWatch through the context's ex-data, and libmosquitto callbacks
 * fill an Events record that the loops poll.
 */
#include "broker/broker_test.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

#include <QRandomGenerator>
#include <QHostAddress>

#include <mosquitto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "common/connect_wait.h"
#include "common/intreader.h"
#include "compiler/certificate_value.h"
#include "params/param_set.h"

namespace kv {

// Every stage must be Passed or NotUsed; an empty list never counts as passed.
bool BrokerTestResult::passed() const {
  for (const StageReport& r : stages)
    if (r.verdict != StageVerdict::Passed && r.verdict != StageVerdict::NotUsed) return false;
  return !stages.empty();
}

// --- settings -------------------------------------------------------------------------------

bool brokerSettingsFrom(const ParamSet& p, const QString& projectPath, BrokerSettings* out, QString* error) {
  // With no project path the certificates folder is empty too.
  const QString certificates = projectPath.isEmpty() ? QString() : projectPath + QStringLiteral("/Certificates");
  const auto read = [&](int key, QByteArray* to) {
    return certificateValue(p.text(key), certificates, projectPath, to, error);
  };
  // Numbers as the compiler stores them: the field's width keeps the low bits.
  const auto number = [&p](int key, int32_t fallback) { return readIntOr(p.text(key), fallback); };
  // Only the low byte counts: 256 gives false, 257 gives true.
  const auto byteFlag = [&](int key) { return (number(key, 0) & 0xFF) != 0; };
  BrokerSettings s;
  s.host = p.text(pk::MQTT_Server_URL);
  // 1883 is the fallback; the mask keeps 16 bits, so 67419 becomes 1883.
  s.port = number(pk::MQTT_Server_Port, 1883) & 0xFFFF;
  s.clientId = p.text(pk::MQTT_Client_ID);
  s.keepAlive = number(pk::MQTT_Keep_Alive, 0) & 0xFFFF;
  s.cleanSession = byteFlag(pk::MQTT_Clean_Session);
  s.username = p.text(pk::MQTT_Username);
  s.password = p.text(pk::MQTT_Password);
  s.will = byteFlag(pk::MQTT_WillFlag);
  s.willTopic = p.text(pk::MQTT_Will_Topic_Name);
  s.willMessage = p.text(pk::MQTT_Will_Message);
  s.willQoS = number(pk::MQTT_Will_QoS, 0) & 0xFF;
  s.willRetained = byteFlag(pk::MQTT_Will_Retained);
  s.connectionMessage = byteFlag(pk::MQTT_PublishTopicConnection);
  s.connectionTopic = p.text(pk::MQTT_Connection_Topic_Name);
  s.connectionText = p.text(pk::MQTT_Connection_Message);
  s.connectionRetained = byteFlag(pk::MQTT_Connection_Retained);
  // The TLS switches test the whole number, not just the low byte as byteFlag does.
  s.tls = number(pk::TLS_Enable, 0) != 0;
  s.serverAuth = number(pk::TLS_En_Server_Auth, 0) != 0;
  s.clientAuth = number(pk::TLS_En_Client_Auth, 0) != 0;
  s.keyPassPhrase = p.text(pk::TLS_Client_Auth_Key_Password);
  // Only the certificates the settings use are read.
  if (s.tls && s.serverAuth && !read(pk::TLS_Server_Auth_Certificate, &s.serverCertificate)) return false;
  // Client authentication needs the CA, certificate and key values all read; on any failure error
  // is left to certificateValue and out stays untouched, since it is written only after every read
  // succeeded.
  if (s.tls && s.clientAuth &&
      (!read(pk::TLS_Client_CA_Certificate, &s.caCertificate) ||
       !read(pk::TLS_Client_Auth_Certificate, &s.clientCertificate) || !read(pk::TLS_Client_Auth_Key, &s.clientKey)))
    return false;
  *out = std::move(s);
  return true;
}

// --- the run --------------------------------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;

qint64 msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

// The initialiser of a function-local static runs once per process, and C++11 makes that first
// call thread-safe, so mosquitto_lib_init is never repeated.
void libraryInit() {
  static const bool done = [] {
    mosquitto_lib_init();
    return true;
  }();
  (void)done;
}

// What the TLS context observed during the handshake.
struct TlsWatch {
  bool enforce = false;  // the broker's certificate must verify
  int verifyError = X509_V_OK;
  std::optional<CertificateInfo> peer;
  // Only the first handshake start and end are kept, so a later handshake on the same context does
  // not move the times.
  bool started = false, done = false;
  Clock::time_point start, end;
  QString alert;  // a fatal alert the broker sent
};

int watchIndex() {
  // One ex-data slot is allocated per process and reused for every context this file creates.
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

TlsWatch* watchOf(const SSL* ssl) {
  // The watch is found through the connection's context, so makeContext must store it before any
  // handshake starts.
  return static_cast<TlsWatch*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), watchIndex()));
}

QString nameText(const X509_NAME* name) {
  BIO* bio = BIO_new(BIO_s_mem());
  // RFC 2253 form without escaping high bytes, so UTF-8 names stay readable after the fromUtf8
  // below.
  X509_NAME_print_ex(bio, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  QString t = QString::fromUtf8(data, n);
  // The data points into the BIO's memory, so it is copied into the QString before the BIO is
  // freed.
  BIO_free(bio);
  return t;
}

QDateTime timeOf(const ASN1_TIME* t) {
  struct tm tm {};
  // An absent or unreadable time gives a null QDateTime; tm_year counts from 1900 and tm_mon from
  // 0, hence the offsets below.
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return {};
  return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                   Qt::UTC);
}

CertificateInfo infoOf(X509* cert) {
  CertificateInfo i;
  i.subject = nameText(X509_get_subject_name(cert));
  i.issuer = nameText(X509_get_issuer_name(cert));
  i.notBefore = timeOf(X509_get0_notBefore(cert));
  i.notAfter = timeOf(X509_get0_notAfter(cert));
  return i;
}

// OpenSSL calls this for each certificate of the chain; the peer entry is taken once from the
// target certificate, and only the first failure's error code is kept.
int verifyCallback(int ok, X509_STORE_CTX* x) {
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(x, SSL_get_ex_data_X509_STORE_CTX_idx()));
  TlsWatch* w = watchOf(ssl);
  if (!w->peer)
    if (X509* leaf = X509_STORE_CTX_get0_cert(x)) w->peer = infoOf(leaf);
  if (!ok && w->verifyError == X509_V_OK) w->verifyError = X509_STORE_CTX_get_error(x);
  // Without server authentication the certificate is only looked at.
  return w->enforce ? ok : 1;
}

void infoCallback(const SSL* ssl, int where, int ret) {
  TlsWatch* w = watchOf(ssl);
  if ((where & SSL_CB_HANDSHAKE_START) && !w->started) {
    w->started = true;
    w->start = Clock::now();
  }
  if ((where & SSL_CB_HANDSHAKE_DONE) && !w->done) {
    w->done = true;
    w->end = Clock::now();
  }
  // Only fatal alerts received from the broker are recorded, and only the first of them.
  if ((where & SSL_CB_READ_ALERT) == SSL_CB_READ_ALERT && std::strcmp(SSL_alert_type_string(ret), "F") == 0 &&
      w->alert.isEmpty())
    w->alert = QString::fromLatin1(SSL_alert_desc_string_long(ret));
}

using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;

// Every certificate of a PEM text, in order.
std::vector<X509Ptr> readCertificates(const QByteArray& pem) {
  std::vector<X509Ptr> certs;
  // Reading stops at the first PEM block that fails to parse; the error this leaves on OpenSSL's
  // queue is cleared so later checks do not pick it up.
  BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
  while (X509* c = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) certs.emplace_back(c, X509_free);
  BIO_free(bio);
  ERR_clear_error();
  return certs;
}

// With an empty pass phrase this returns 0, so an encrypted key fails to load; a longer phrase is
// cut to the buffer size.
int passPhrase(char* buf, int size, int, void* user) {
  const QByteArray& pass = *static_cast<const QByteArray*>(user);
  if (pass.isEmpty()) return 0;
  const int n = std::min<int>(size, int(pass.size()));
  std::memcpy(buf, pass.constData(), size_t(n));
  return n;
}

// QHostAddress parses only literal addresses, so a host name gives a null address and false.
bool isIpAddress(const QString& host) { return !QHostAddress(host).isNull(); }

// The TLS context of the project's settings, or the reason it cannot be made.
StageReason makeContext(const BrokerSettings& s, SSL_CTX* ctx, TlsWatch* watch) {
  // The info and verify callbacks both find the watch through this ex-data entry.
  SSL_CTX_set_ex_data(ctx, watchIndex(), watch);
  SSL_CTX_set_info_callback(ctx, infoCallback);
  // The callback always runs, so the broker's certificate is described even when not checked.
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, verifyCallback);
  if (s.serverAuth) {
    if (s.serverCertificate.trimmed().isEmpty()) return StageReason::NoServerCertificate;
    const auto trusted = readCertificates(s.serverCertificate);
    if (trusted.empty()) return StageReason::ServerCertificateUnreadable;
    X509_STORE* store = SSL_CTX_get_cert_store(ctx);
    for (const X509Ptr& c : trusted) X509_STORE_add_cert(store, c.get());
    X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);
    // The trusted certificate may be the broker's own instead of the CA that signed it.
    X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_PARTIAL_CHAIN);
    const QByteArray host = s.host.toUtf8();
    // A literal address is checked against the certificate's IP entries, anything else against its
    // host names.
    if (isIpAddress(s.host)) X509_VERIFY_PARAM_set1_ip_asc(param, host.constData());
    else X509_VERIFY_PARAM_set1_host(param, host.constData(), size_t(host.size()));
    watch->enforce = true;
  }
  if (s.clientAuth) {
    if (s.clientCertificate.trimmed().isEmpty()) return StageReason::ClientCertificateMissing;
    const auto own = readCertificates(s.clientCertificate);
    if (own.empty()) return StageReason::ClientCertificateUnreadable;
    // The first certificate in the PEM text is the client's own; the rest are sent as its chain,
    // followed by any CA certificates.
    SSL_CTX_use_certificate(ctx, own[0].get());
    for (size_t i = 1; i < own.size(); ++i) SSL_CTX_add1_chain_cert(ctx, own[i].get());
    if (!s.caCertificate.trimmed().isEmpty()) {
      const auto chain = readCertificates(s.caCertificate);
      if (chain.empty()) return StageReason::CaCertificateUnreadable;
      for (const X509Ptr& c : chain) SSL_CTX_add1_chain_cert(ctx, c.get());
    }
    if (s.clientKey.trimmed().isEmpty()) return StageReason::ClientKeyMissing;
    const QByteArray pass = s.keyPassPhrase.toUtf8();
    BIO* bio = BIO_new_mem_buf(s.clientKey.constData(), int(s.clientKey.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, passPhrase, const_cast<QByteArray*>(&pass));
    BIO_free(bio);
    ERR_clear_error();
    if (!key) {
      // When the key does not load, a key with no "ENCRYPTED" marker is unreadable; an encrypted
      // one lacks its pass phrase or has a wrong one.
      if (!s.clientKey.contains("ENCRYPTED")) return StageReason::ClientKeyUnreadable;
      return pass.isEmpty() ? StageReason::KeyPassPhraseMissing : StageReason::KeyPassPhraseWrong;
    }
    // The key must load and SSL_CTX_check_private_key must find that it matches the client
    // certificate set above.
    const bool used = SSL_CTX_use_PrivateKey(ctx, key) == 1 && SSL_CTX_check_private_key(ctx) == 1;
    EVP_PKEY_free(key);
    ERR_clear_error();
    if (!used) return StageReason::KeyDoesNotMatch;
  }
  return StageReason::None;
}

// Verification errors are grouped into the reasons the report has words for; anything else is
// VerifyFailed, and tlsFailure then shows OpenSSL's own text.
StageReason verifyReason(int error) {
  switch (error) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_SIGNATURE_FAILURE: return StageReason::UnknownIssuer;
    case X509_V_ERR_CERT_HAS_EXPIRED: return StageReason::CertificateExpired;
    case X509_V_ERR_CERT_NOT_YET_VALID: return StageReason::CertificateNotYetValid;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: return StageReason::NameMismatch;
    default: return StageReason::VerifyFailed;
  }
}

// The MQTT 3.1.1 CONNACK return codes 1 to 5; any other code is RefusedOther.
StageReason connackReason(int code) {
  switch (code) {
    case 1: return StageReason::BadProtocolVersion;
    case 2: return StageReason::IdentifierRejected;
    case 3: return StageReason::ServerUnavailable;
    case 4: return StageReason::BadUserNameOrPassword;
    case 5: return StageReason::NotAuthorised;
    default: return StageReason::RefusedOther;
  }
}

QString systemError(int error) {
#ifdef _WIN32
  return QString::fromLocal8Bit(std::strerror(error));
#else
  char buf[256];
  return QString::fromLocal8Bit(strerror_r(error, buf, sizeof buf));
#endif
}

// What libmosquitto's callbacks tell.
struct Events {
  // Minus one means no CONNACK has arrived yet; the same holds for subscribeGranted and the
  // SUBACK.
  int connack = -1;
  int subscribeGranted = -1;
  bool messageBack = false;
  bool disconnected = false;
  QByteArray topic, payload;
  QStringList tlsErrors;  // OpenSSL's lines, as the library logs them
};

class Run {
 public:
  // The deadline is fixed here and shared by all stages, so a slow early stage leaves less time
  // for the later ones.
  Run(const BrokerSettings& s, const BrokerTestOptions& o, const BrokerTestObserver& obs,
      const std::atomic<bool>& cancel)
      : s_(s), o_(o), obs_(obs), cancel_(cancel), deadline_(Clock::now() + std::chrono::milliseconds(o.timeoutMs)) {
    for (int i = 0; i < kBrokerStageCount; ++i) result_.stages.push_back({BrokerStage(i)});
  }
  ~Run() {
    if (m_) mosquitto_destroy(m_);
    if (ctx_) SSL_CTX_free(ctx_);
  }

  BrokerTestResult go() {
    libraryInit();
    runStages();
    // Stages never reached stay Skipped; TLS not used is told as such.
    if (!s_.tls && stage(BrokerStage::Tls).verdict == StageVerdict::Skipped)
      stage(BrokerStage::Tls).verdict = StageVerdict::NotUsed;
    return result_;
  }

 private:
  StageReport& stage(BrokerStage st) { return result_.stages[size_t(st)]; }

  void begin(BrokerStage st) {
    if (obs_.stageStarted) obs_.stageStarted(st);
  }
  bool end(BrokerStage st, StageVerdict v, StageReason why, qint64 ms, const QString& arg = {}) {
    StageReport& r = stage(st);
    r.verdict = v;
    r.reason = why;
    r.ms = ms;
    r.arg = arg;
    if (obs_.stageDone) obs_.stageDone(r);
    // True when the run may go on to the next stage.
    return v == StageVerdict::Passed || v == StageVerdict::NotUsed;
  }
  // Cancelled or out of time: ends `st` so and returns true.
  bool interrupted(BrokerStage st, Clock::time_point since, StageReason timeoutReason) {
    // Cancellation is checked before the deadline, so a cancelled run is never reported as timed
    // out.
    if (cancel_.load())
      return end(st, StageVerdict::Cancelled, StageReason::None, msBetween(since, Clock::now())), true;
    // The argument is the time limit in whole seconds rounded up: 2500 ms gives "3".
    if (Clock::now() >= deadline_)
      return end(st, StageVerdict::TimedOut, timeoutReason, msBetween(since, Clock::now()),
                 QString::number((o_.timeoutMs + 999) / 1000)),
             true;
    return false;
  }
  int sliceMs() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    // Each wait lasts at most 100 ms, so cancellation is seen quickly: 40 ms left gives 40, five
    // seconds left gives 100, and a passed deadline gives 1.
    return int(std::clamp<qint64>(left, 1, 100));
  }

  void runStages() {
    if (!resolve()) return;
    // TLS is made ready first: a value of the project that cannot be used stops the test before
    // anything is sent.
    if (s_.tls) {
      // The context is built before the client, so an unusable certificate or key ends the test
      // with nothing sent but the name lookup.
      ctx_ = SSL_CTX_new(TLS_client_method());
      const StageReason why = makeContext(s_, ctx_, &watch_);
      if (why != StageReason::None) {
        end(BrokerStage::Tls, StageVerdict::Failed, why, 0);
        return;
      }
    }
    if (!createClient()) return;
    if (!connectTcp()) return;
    if (!handshakeAndConnect()) return;
    roundTrip();
    disconnect();
  }

  bool resolve() {
    const auto t0 = Clock::now();
    begin(BrokerStage::Resolve);
    // end returns false here because the verdict is Failed, which stops runStages.
    if (s_.host.trimmed().isEmpty()) return end(BrokerStage::Resolve, StageVerdict::Failed, StageReason::NoServer, 0);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = getaddrinfo(s_.host.toUtf8().constData(), nullptr, &hints, &list);
    const qint64 ms = msBetween(t0, Clock::now());
    if (cancel_.load()) return end(BrokerStage::Resolve, StageVerdict::Cancelled, StageReason::None, ms);
    if (rc != 0) {
      // Codes for a name that does not exist count as an unknown host; any other code, such as a
      // temporary failure, counts as ResolveFailed.
      const bool unknown = rc == EAI_NONAME
#ifdef EAI_NODATA
                           || rc == EAI_NODATA
#endif
                           || rc == EAI_FAIL;
      return end(BrokerStage::Resolve, StageVerdict::Failed,
                 unknown ? StageReason::UnknownHost : StageReason::ResolveFailed, ms,
                 QString::fromLocal8Bit(gai_strerror(rc)));
    }
    QStringList addresses;
    // Repeated addresses are dropped while keeping the order getaddrinfo gave.
    for (addrinfo* a = list; a; a = a->ai_next) {
      const QString t = QHostAddress(a->ai_addr).toString();
      if (!addresses.contains(t)) addresses << t;
    }
    freeaddrinfo(list);
    return end(BrokerStage::Resolve, StageVerdict::Passed, StageReason::None, ms, addresses.join(QStringLiteral(", ")));
  }

  bool createClient() {
    // An empty client ID is allowed only with a clean session: the library refuses to send the
    // other combination, and a broker answers it with "identifier rejected".
    const QByteArray id = s_.clientId.toUtf8();
    if (id.isEmpty() && !s_.cleanSession)
      return end(BrokerStage::Mqtt, StageVerdict::Failed, StageReason::ClientIdNeedsCleanSession, 0);
    // A null ID lets libmosquitto make one up; events_ becomes the user data that every callback
    // below receives.
    m_ = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), s_.cleanSession, &events_);
    if (!m_) return end(BrokerStage::Mqtt, StageVerdict::Failed, StageReason::RefusedOther, 0, systemError(errno));
    mosquitto_int_option(m_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // Packets wait for the loop instead of being written at once, so that the TCP stage sees the
    // connection before the broker has read anything.
    mosquitto_threaded_set(m_, true);
    mosquitto_connect_callback_set(m_, [](mosquitto*, void* e, int rc) { static_cast<Events*>(e)->connack = rc; });
    mosquitto_subscribe_callback_set(m_, [](mosquitto*, void* e, int, int count, const int* granted) {
      // An empty grant list is taken as 128, the SUBACK failure code, so the round trip reports
      // the subscription as refused.
      static_cast<Events*>(e)->subscribeGranted = count > 0 ? granted[0] : 128;
    });
    mosquitto_message_callback_set(m_, [](mosquitto*, void* v, const mosquitto_message* msg) {
      auto* e = static_cast<Events*>(v);
      // Only a message with the test's own topic and payload counts, so other traffic on the topic
      // is ignored.
      if (e->topic == msg->topic &&
          e->payload == QByteArray::fromRawData(static_cast<const char*>(msg->payload), msg->payloadlen))
        e->messageBack = true;
    });
    mosquitto_disconnect_callback_set(m_,
                                      [](mosquitto*, void* e, int) { static_cast<Events*>(e)->disconnected = true; });
    mosquitto_log_callback_set(m_, [](mosquitto*, void* e, int, const char* line) {
      // Thirteen is the length of "OpenSSL Error"; other log lines are not kept.
      if (std::strncmp(line, "OpenSSL Error", 13) == 0) {
        QString t = QString::fromUtf8(line);
        // "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed": the words.
        const qsizetype colon = t.lastIndexOf(u':');
        static_cast<Events*>(e)->tlsErrors << (colon >= 0 ? t.mid(colon + 1).trimmed() : t);
      }
    });
    if (!s_.username.isEmpty()) {
      const QByteArray user = s_.username.toUtf8(), pass = s_.password.toUtf8();
      // A password is sent only together with a user name; an empty one is passed as null.
      mosquitto_username_pw_set(m_, user.constData(), s_.password.isEmpty() ? nullptr : pass.constData());
    }
    if (o_.projectMessages && s_.will) {
      const QByteArray topic = s_.willTopic.toUtf8(), message = s_.willMessage.toUtf8();
      // The QoS is clamped to the MQTT range, so a stored 3 is sent as 2.
      const int rc = mosquitto_will_set(m_, topic.constData(), int(message.size()), message.constData(),
                                        std::clamp(s_.willQoS, 0, 2), s_.willRetained);
      if (rc != MOSQ_ERR_SUCCESS)
        return end(BrokerStage::Mqtt, StageVerdict::Failed, StageReason::InvalidWill, 0,
                   QString::fromUtf8(mosquitto_strerror(rc)));
    }
    if (ctx_) {
      // libmosquitto may free the context it is given; it keeps its own reference.
      SSL_CTX_up_ref(ctx_);
      mosquitto_void_option(m_, MOSQ_OPT_SSL_CTX, ctx_);
      // Zero keeps libmosquitto from adding its own defaults to the context built here.
      mosquitto_int_option(m_, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
    }
    return true;
  }

  bool connectTcp() {
    const auto t0 = Clock::now();
    begin(BrokerStage::Tcp);
    // libmosquitto takes keep-alive intervals of 0 or from 5 s; a shorter one is tried as 5 s.
    const int keepAlive = s_.keepAlive > 0 && s_.keepAlive < 5 ? 5 : s_.keepAlive;
    // errno is cleared so that the value read after a failure comes from this call.
    errno = 0;
    const int rc = mosquitto_connect_async(m_, s_.host.toUtf8().constData(), s_.port, keepAlive);
    if (rc != MOSQ_ERR_SUCCESS) {
      const int err = errno;
      if (rc == MOSQ_ERR_ERRNO && err == ECONNREFUSED)
        return end(BrokerStage::Tcp, StageVerdict::Failed, StageReason::ConnectionRefused, msBetween(t0, Clock::now()));
      // A TLS error here means the TCP connection was made, so TCP is recorded as passed and the
      // TLS stage gets the failure; the comma expression returns tlsFailure's false.
      if (rc == MOSQ_ERR_TLS)
        return end(BrokerStage::Tcp, StageVerdict::Passed, StageReason::None, msBetween(t0, Clock::now())),
               tlsFailure(t0);
      return end(BrokerStage::Tcp, StageVerdict::Failed, StageReason::ConnectFailed, msBetween(t0, Clock::now()),
                 rc == MOSQ_ERR_ERRNO ? systemError(err) : QString::fromUtf8(mosquitto_strerror(rc)));
    }
    const int fd = mosquitto_socket(m_);
    for (;;) {
      if (interrupted(BrokerStage::Tcp, t0, StageReason::NoAnswer)) return false;
      // The socket becomes writable once the non-blocking connect ends, whether it succeeded or
      // not; connectOutcome tells which.
      if (waitWritable(fd, sliceMs())) break;
    }
    const ConnectOutcome outcome = connectOutcome(fd);
    const qint64 ms = msBetween(t0, Clock::now());
    // Without TLS the MQTT stage is timed from this moment.
    tcpDone_ = Clock::now();
    if (outcome.end == ConnectEnd::Refused)
      return end(BrokerStage::Tcp, StageVerdict::Failed, StageReason::ConnectionRefused, ms);
    // A connection closed by the other side was made (and then ended, say after the TLS hello):
    // the next stage tells why.
    if (outcome.end == ConnectEnd::Failed)
      return end(BrokerStage::Tcp, StageVerdict::Failed, StageReason::ConnectFailed, ms,
                 QString::fromLocal8Bit(outcome.reason));
    return end(BrokerStage::Tcp, StageVerdict::Passed, StageReason::None, ms);
  }

  // The TLS stage failed: the reason, most telling first.
  bool tlsFailure(Clock::time_point since) {
    // Time counts from the handshake start when one was seen, else from the caller's start.
    const qint64 ms = msBetween(watch_.started ? watch_.start : since, Clock::now());
    // Verification errors count only when the certificate must verify; specific reasons carry the
    // host name, the generic one OpenSSL's error text.
    if (watch_.enforce && watch_.verifyError != X509_V_OK) {
      stage(BrokerStage::Tls).certificate = watch_.peer;
      return end(BrokerStage::Tls, StageVerdict::Failed, verifyReason(watch_.verifyError), ms,
                 verifyReason(watch_.verifyError) == StageReason::VerifyFailed
                     ? QString::fromLatin1(X509_verify_cert_error_string(watch_.verifyError))
                     : s_.host);
    }
    stage(BrokerStage::Tls).certificate = watch_.peer;
    if (!watch_.alert.isEmpty())
      return end(BrokerStage::Tls, StageVerdict::Failed, StageReason::RefusedByBroker, ms, watch_.alert);
    return end(BrokerStage::Tls, StageVerdict::Failed, StageReason::TlsFailed, ms,
               events_.tlsErrors.isEmpty() ? QString() : events_.tlsErrors.last());
  }

  bool tlsPassed() {
    // A handshake that recorded no certificate still yields an empty entry; verified follows
    // enforce because a passed enforced handshake means verification succeeded.
    CertificateInfo info = watch_.peer.value_or(CertificateInfo{});
    info.verified = watch_.enforce;
    stage(BrokerStage::Tls).certificate = info;
    return end(BrokerStage::Tls, StageVerdict::Passed, StageReason::None, msBetween(watch_.start, watch_.end));
  }

  bool handshakeAndConnect() {
    const auto t0 = Clock::now();
    if (ctx_) begin(BrokerStage::Tls);
    else end(BrokerStage::Tls, StageVerdict::NotUsed, StageReason::None, 0);
    bool mqttBegun = false;
    for (;;) {
      const bool inTls = ctx_ && !watch_.done;
      if (!inTls && !mqttBegun) {
        mqttBegun = true;
        begin(BrokerStage::Mqtt);
      }
      // Until the broker answers, a TLS connection may still turn out refused (a client
      // certificate is judged after the client finished its part of the handshake).
      const BrokerStage current = inTls ? BrokerStage::Tls : BrokerStage::Mqtt;
      if (interrupted(current, current == BrokerStage::Tls ? t0 : mqttStart(), StageReason::NoAnswer)) return false;
      // One loop pass handles network traffic for at most one time slice.
      const int rc = mosquitto_loop(m_, sliceMs(), 1);
      if (events_.connack >= 0) break;
      if (rc == MOSQ_ERR_SUCCESS) continue;
      // A failure before the handshake finished, after a fatal alert or with a TLS error belongs
      // to the TLS stage; otherwise TLS is recorded as passed and the MQTT stage fails.
      if (ctx_ && (!watch_.done || !watch_.alert.isEmpty() || rc == MOSQ_ERR_TLS)) return tlsFailure(t0);
      if (ctx_ && !tlsPassed()) return false;
      return end(BrokerStage::Mqtt, StageVerdict::Failed, StageReason::ConnectionClosed,
                 msBetween(mqttStart(), Clock::now()), QString::fromUtf8(mosquitto_strerror(rc)));
    }
    if (ctx_ && !tlsPassed()) return false;
    const qint64 ms = msBetween(mqttStart(), Clock::now());
    // A CONNACK arrived but with a nonzero code; the code is shown beside the reason.
    if (events_.connack != 0)
      return end(BrokerStage::Mqtt, StageVerdict::Failed, connackReason(events_.connack), ms,
                 QString::number(events_.connack));
    return end(BrokerStage::Mqtt, StageVerdict::Passed, StageReason::None, ms);
  }
  // MQTT is timed from the end of the handshake when TLS is used, else from the end of the TCP
  // stage.
  Clock::time_point mqttStart() const { return ctx_ && watch_.done ? watch_.end : tcpDone_; }

  bool roundTrip() {
    const auto t0 = Clock::now();
    begin(BrokerStage::RoundTrip);
    // The project's connection message is sent at QoS 0 before the test only when the options ask
    // for project messages.
    if (o_.projectMessages && s_.connectionMessage) {
      const QByteArray topic = s_.connectionTopic.toUtf8(), text = s_.connectionText.toUtf8();
      mosquitto_publish(m_, nullptr, topic.constData(), int(text.size()), text.constData(), 0, s_.connectionRetained);
    }
    // A random 64-bit value written as 16 hex digits makes the topic and payload unique to this
    // run, so an older message cannot pass as the answer.
    const quint64 nonce = QRandomGenerator::system()->generate64();
    const QString topic =
        o_.topic.isEmpty() ? QStringLiteral("kolvane/broker-test/%1").arg(nonce, 16, 16, QLatin1Char('0')) : o_.topic;
    events_.topic = topic.toUtf8();
    events_.payload = QStringLiteral("Kolvane broker test %1").arg(nonce, 16, 16, QLatin1Char('0')).toUtf8();
    // Subscribed at QoS 1; the publish waits for the SUBACK so the broker has the subscription
    // when the message arrives.
    int rc = mosquitto_subscribe(m_, nullptr, events_.topic.constData(), 1);
    bool published = false;
    while (rc == MOSQ_ERR_SUCCESS) {
      if (interrupted(BrokerStage::RoundTrip, t0, StageReason::MessageNotBack)) return false;
      // A SUBACK code of 0x80 or more is a refusal.
      if (events_.subscribeGranted >= 0x80)
        return end(BrokerStage::RoundTrip, StageVerdict::Failed, StageReason::SubscribeRefused,
                   msBetween(t0, Clock::now()), topic);
      if (events_.subscribeGranted >= 0 && !published) {
        published = true;
        rc = mosquitto_publish(m_, nullptr, events_.topic.constData(), int(events_.payload.size()),
                               events_.payload.constData(), 1, false);
        continue;
      }
      if (events_.messageBack)
        return end(BrokerStage::RoundTrip, StageVerdict::Passed, StageReason::None, msBetween(t0, Clock::now()), topic);
      rc = mosquitto_loop(m_, sliceMs(), 1);
    }
    // The loop ends only when a library call fails, so the reason is that library error.
    return end(BrokerStage::RoundTrip, StageVerdict::Failed, StageReason::ConnectionClosed, msBetween(t0, Clock::now()),
               QString::fromUtf8(mosquitto_strerror(rc)));
  }

  void disconnect() {
    // Waits up to 500 ms in 50 ms passes for the disconnect callback; no stage is changed here
    // whatever happens.
    if (mosquitto_disconnect(m_) != MOSQ_ERR_SUCCESS) return;
    const auto until = Clock::now() + std::chrono::milliseconds(500);
    while (!events_.disconnected && Clock::now() < until)
      if (mosquitto_loop(m_, 50, 1) != MOSQ_ERR_SUCCESS) break;
  }

  const BrokerSettings& s_;
  const BrokerTestOptions& o_;
  const BrokerTestObserver& obs_;
  const std::atomic<bool>& cancel_;
  const Clock::time_point deadline_;
  BrokerTestResult result_;
  TlsWatch watch_;
  Events events_;
  SSL_CTX* ctx_ = nullptr;
  mosquitto* m_ = nullptr;
  // Set at construction and overwritten when the TCP stage ends.
  Clock::time_point tcpDone_ = Clock::now();
};

}  // namespace

BrokerTestResult runBrokerTest(const BrokerSettings& settings, const BrokerTestOptions& options,
                               const BrokerTestObserver& observer, const std::atomic<bool>& cancel) {
  // Runs on the calling thread and returns once every stage is done or the run is cancelled or
  // timed out; the Run's destructor frees the client and its own reference to the TLS context.
  return Run(settings, options, observer, cancel).go();
}

}  // namespace kv
