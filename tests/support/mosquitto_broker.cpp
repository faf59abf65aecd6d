/*
 * Provides TLS test files made with the openssl command-line tool, and a mosquitto broker process
 * that listens on loopback with one listener per case. The cases are plain, password, TLS with a
 * valid, an expired or a wrong-host certificate, and TLS requiring a client certificate.
 * TestCertificates makes all its files in its constructor and keeps the first failure in error_.
 * MosquittoBroker then reads those files by path, so the certificates must exist before start().
 * start() writes a password file and a config, launches the broker, and waits until every port
 * accepts connections; the destructor stops the process.
 */
#include "support/mosquitto_broker.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace kv::test {

// Listens on port 0 so the system picks an unused port, then reads it back. The server closes on
// return, so the port is only likely to stay free. Returns 0 when listening fails.
int freeLoopbackPort() {
  QTcpServer s;
  if (!s.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0)) return 0;
  return s.serverPort();
}

// The && chain stops at the first failing command. The CA comes first because every signing step
// reads ca.crt and ca.key. other.csr reuses server.key, and expired.crt is signed with -days -1.
// The client certificate gets no extension file, and client-locked.key is the client key encrypted
// with kKeyPass.
TestCertificates::TestCertificates(const QString& dir) : dir_(dir) {
  QDir().mkpath(dir);
  const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  QFile ext(path("server.ext")), other(path("other.ext"));
  if (!ext.open(QIODevice::WriteOnly) || !other.open(QIODevice::WriteOnly)) {
    error_ = QStringLiteral("cannot write in %1").arg(dir);
    return;
  }
  ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
  other.write("subjectAltName=DNS:otherhost.example\n");
  ext.close();
  other.close();
  const auto sign = [&](const QString& csr, const QString& out, const QString& extFile, const QString& days) {
    return openssl({"x509", "-req", "-in", path(csr), "-CA", path("ca.crt"), "-CAkey", path("ca.key"),
                    "-CAcreateserial", "-out", path(out), "-days", days, "-extfile", path(extFile)});
  };
  const bool made =
      openssl(QStringList{"req", "-x509"} + ec +
              QStringList{"-keyout", path("ca.key"), "-out", path("ca.crt"), "-days", "3650", "-subj",
                          "/CN=Kolvane Test CA"}) &&
      openssl(QStringList{"req", "-x509"} + ec +
              QStringList{"-keyout", path("other-ca.key"), "-out", path("other-ca.crt"), "-days", "3650", "-subj",
                          "/CN=Another CA"}) &&
      openssl(QStringList{"req"} + ec +
              QStringList{"-keyout", path("server.key"), "-out", path("server.csr"), "-subj", "/CN=localhost"}) &&
      sign("server.csr", "server.crt", "server.ext", "365") && sign("server.csr", "expired.crt", "server.ext", "-1") &&
      openssl(
          {"req", "-new", "-key", path("server.key"), "-out", path("other.csr"), "-subj", "/CN=otherhost.example"}) &&
      sign("other.csr", "otherhost.crt", "other.ext", "365") &&
      openssl(QStringList{"req"} + ec +
              QStringList{"-keyout", path("client.key"), "-out", path("client.csr"), "-subj", "/CN=converter"}) &&
      openssl({"x509", "-req", "-in", path("client.csr"), "-CA", path("ca.crt"), "-CAkey", path("ca.key"),
               "-CAcreateserial", "-out", path("client.crt"), "-days", "365"}) &&
      openssl({"pkey", "-in", path("client.key"), "-aes256", "-passout", QStringLiteral("pass:") + kKeyPass, "-out",
               path("client-locked.key")});
  // A failing openssl call has already stored its command and error output; the generic text is
  // used only when nothing was stored.
  if (!made && error_.isEmpty()) error_ = QStringLiteral("openssl failed");
}

QString TestCertificates::path(const QString& name) const { return QDir(dir_).filePath(name); }

QByteArray TestCertificates::pem(const QString& name) const {
  QFile f(path(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs one openssl command for up to 30 s. A timeout, crash or nonzero exit stores the command
// line and its standard error in error_ and returns false.
bool TestCertificates::openssl(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("openssl"), args);
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    error_ = QStringLiteral("openssl %1: %2").arg(args.join(u' '), QString::fromLocal8Bit(p.readAllStandardError()));
    return false;
  }
  return true;
}

MosquittoBroker::MosquittoBroker(const TestCertificates& certs, const QString& dir) : certs_(certs), dir_(dir) {}

// Asks the broker to stop, and kills it if it has not ended after 3 s.
MosquittoBroker::~MosquittoBroker() {
  if (process_.state() != QProcess::NotRunning) {
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
      process_.kill();
      process_.waitForFinished(3000);
    }
  }
}

bool MosquittoBroker::start(QString* error) {
  const QString passwd = QDir(dir_).filePath(QStringLiteral("passwd"));
  QProcess pw;
  // -c creates the file anew and -b takes the password from the command line.
  pw.start(QStringLiteral("mosquitto_passwd"), {"-b", "-c", passwd, kUser, kPassword});
  if (!pw.waitForFinished(10000) || pw.exitCode() != 0) {
    *error = QStringLiteral("mosquitto_passwd failed: %1").arg(QString::fromLocal8Bit(pw.readAllStandardError()));
    return false;
  }
  // The password file is limited to owner read and write.
  QFile::setPermissions(passwd, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  for (int& p : ports_) p = freeLoopbackPort();
  // per_listener_settings makes allow_anonymous and password_file apply to each listener on its
  // own, so only the Password listener requires a login.
  QString conf = QStringLiteral("per_listener_settings true\npersistence false\nlog_dest stderr\nlog_type error\n");
  // Run as root (the tests' user here), the broker would otherwise switch to its own user and
  // lose access to the test's files.
  conf += QStringLiteral("user %1\n").arg(QString::fromLocal8Bit(qgetenv("USER").isEmpty() ? "root" : qgetenv("USER")));
  const auto listener = [&](Listener l) { conf += QStringLiteral("\nlistener %1 127.0.0.1\n").arg(ports_[l]); };
  const auto tls = [&](const char* cert) {
    conf += QStringLiteral("certfile %1\nkeyfile %2\n").arg(certs_.path(cert), certs_.path("server.key"));
  };
  listener(Plain);
  conf += "allow_anonymous true\n";
  listener(Password);
  conf += QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(passwd);
  listener(Tls);
  conf += "allow_anonymous true\n";
  tls("server.crt");
  listener(TlsExpired);
  conf += "allow_anonymous true\n";
  tls("expired.crt");
  listener(TlsOtherHost);
  conf += "allow_anonymous true\n";
  tls("otherhost.crt");
  listener(TlsClientCert);
  // This listener refuses clients without a certificate signed by the test CA.
  conf += QStringLiteral("allow_anonymous true\nrequire_certificate true\ncafile %1\n").arg(certs_.path("ca.crt"));
  tls("server.crt");
  const QString confPath = QDir(dir_).filePath(QStringLiteral("mosquitto.conf"));
  QFile f(confPath);
  if (!f.open(QIODevice::WriteOnly) || f.write(conf.toUtf8()) < 0) {
    *error = QStringLiteral("cannot write %1").arg(confPath);
    return false;
  }
  f.close();
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.start(QStringLiteral("mosquitto"), {"-c", confPath});
  if (!process_.waitForStarted(5000)) {
    *error = QStringLiteral("mosquitto did not start: %1").arg(process_.errorString());
    return false;
  }
  const QDeadlineTimer deadline(10000);
  // Checks the listeners in order with connection tries of up to 500 ms, about 50 ms apart, all
  // under one 10 s deadline.
  for (Listener l = Plain; l < kListenerCount; l = Listener(l + 1)) {
    for (;;) {
      QTcpSocket s;
      s.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), quint16(ports_[l]));
      if (s.waitForConnected(500)) break;
      if (process_.state() == QProcess::NotRunning || deadline.hasExpired()) {
        // A short wait, so the output of a broker that has exited can be read into the error.
        process_.waitForFinished(100);
        *error = QStringLiteral("mosquitto is not listening on port %1: %2")
                     .arg(ports_[l])
                     .arg(QString::fromLocal8Bit(process_.readAll()));
        return false;
      }
      QThread::msleep(50);
    }
  }
  return true;
}

}  // namespace kv::test
