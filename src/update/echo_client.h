#pragma once
// ICMP echo: one request, then one reply or nothing. The reachability check drives a client
// through this interface, so tests can script the network's answers.
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

namespace kv {

struct EchoError {
  // The system permits no ICMP socket to this program (neither an unprivileged echo socket nor a
  // raw one): no address is to blame.
  bool notPermitted = false;
  QString text;  // the system's reason
};

class EchoClient {
 public:
  virtual ~EchoClient() = default;
  // Sends one echo request to `address` (IPv4, host byte order) carrying `data`. Any earlier
  // request is forgotten. On failure returns false and fills `error`.
  virtual bool send(quint32 address, const QByteArray& data, quint16 sequence, EchoError* error) = 0;
  // Does not block: the reply to the latest request once it has come, as the number of data bytes
  // it carries; nothing while none has come.
  virtual std::optional<int> takeReply() = 0;
  // Gives up the latest request (its time is over); a late reply to it is ignored.
  virtual void cancel() = 0;
};

// The client of this system: on Linux an unprivileged ICMP datagram socket where the system
// allows one, a raw socket otherwise; on Windows the system's ICMP helper.
std::unique_ptr<EchoClient> makeSystemEchoClient();

}  // namespace kv
