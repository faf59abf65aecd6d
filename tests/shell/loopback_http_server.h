#pragma once
// A tiny HTTP server on 127.0.0.1 for the version-check tests: answers every request with a
// fixed status and body, or stays silent, or answers bytes that are not HTTP.
#include <memory>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

namespace kv::test {

class LoopbackHttpServer {
 public:
  enum class Mode { Answer, Silent, Garbage };

  explicit LoopbackHttpServer(const char* address = "127.0.0.1") : address_(QString::fromLatin1(address)) {
    server_ = std::make_unique<QTcpServer>();
    server_->listen(QHostAddress(address_), 0);
    QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), [this] {
      while (QTcpSocket* s = server_->nextPendingConnection()) {
        auto* buffer = new QByteArray;
        QObject::connect(s, &QObject::destroyed, [buffer] { delete buffer; });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
          buffer->append(s->readAll());
          const qsizetype end = buffer->indexOf("\r\n\r\n");
          if (end < 0) return;
          requests.append(buffer->left(buffer->indexOf("\r\n")));
          buffer->clear();
          respond(s);
        });
      }
    });
  }

  bool listening() const { return server_->isListening(); }
  // Scheme and host of the server, as the version check wants its server address.
  QString base() const { return QStringLiteral("http://%1:%2").arg(address_).arg(server_->serverPort()); }

  // A server address on the loopback where nothing listens (connections are refused).
  static QString refusingBase() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
  }

  Mode mode = Mode::Answer;
  int status = 200;
  QByteArray body;
  QByteArray location;         // sent as a Location header when not empty (with a 3xx status)
  QList<QByteArray> requests;  // request lines received, e.g. "GET /x HTTP/1.1"

 private:
  void respond(QTcpSocket* s) {
    if (mode == Mode::Silent) return;
    if (mode == Mode::Garbage) {
      s->write("\x01\x02 this is not HTTP \xff\xfe\r\n\r\n");
    } else {
      s->write(QByteArray("HTTP/1.0 ") + QByteArray::number(status) + " X\r\nContent-Type: text/html\r\n" +
               (location.isEmpty() ? QByteArray() : "Location: " + location + "\r\n") +
               "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    }
    s->flush();
    s->disconnectFromHost();
  }

  QString address_;
  std::unique_ptr<QTcpServer> server_;
};

}  // namespace kv::test
