#pragma once
// A real mosquitto broker for the broker tests, started on free loopback ports with its own
// configuration, and the certificates it and the clients use, made with openssl.
#include <QByteArray>
#include <QProcess>
#include <QString>

namespace kv::test {

// A free TCP port on 127.0.0.1 (bound and released: nothing listens on it afterwards).
int freeLoopbackPort();

// The certificates of the tests, made in `dir`: ca.crt (the CA), other-ca.crt (a CA that signed
// nothing here), server.crt / server.key (localhost and 127.0.0.1, signed by the CA),
// expired.crt (the same, expired), otherhost.crt (made out for otherhost.example),
// client.crt / client.key (signed by the CA), client-locked.key (the client key under the pass
// phrase kKeyPass).
class TestCertificates {
 public:
  static constexpr const char* kKeyPass = "key pass 1";
  explicit TestCertificates(const QString& dir);
  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }
  QString path(const QString& name) const;
  QByteArray pem(const QString& name) const;

 private:
  bool openssl(const QStringList& args);
  QString dir_, error_;
};

// One broker with a listener of each kind on 127.0.0.1; stopped when destroyed.
class MosquittoBroker {
 public:
  enum Listener { Plain, Password, Tls, TlsExpired, TlsOtherHost, TlsClientCert, kListenerCount };
  static constexpr const char* kUser = "installer";
  static constexpr const char* kPassword = "right password";

  MosquittoBroker(const TestCertificates& certs, const QString& dir);
  ~MosquittoBroker();
  // Starts the broker and waits until every listener accepts connections.
  bool start(QString* error);
  int port(Listener l) const { return ports_[l]; }

 private:
  const TestCertificates& certs_;
  QString dir_;
  int ports_[kListenerCount] = {};
  QProcess process_;
};

}  // namespace kv::test
