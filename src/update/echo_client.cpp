/*
 * Implements EchoClient for each platform, chosen at compile time by makeSystemEchoClient. On
 * Linux, each send closes any earlier socket, opens a fresh non-blocking ICMP socket, and sends
 * one echo request with a random identifier and the caller's sequence. takeReply then drains that
 * socket, skipping anything that is not the matching reply from the remembered address. It closes
 * the socket once a reply matches, so a request yields at most one reply and cancel simply closes
 * it. On Windows every call is passed to win::IcmpEcho.
 */
#include "update/echo_client.h"

#include <cerrno>
#include <cstring>
#include <random>

#ifdef _WIN32
#include "common/win/icmp_echo.h"
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kv {

namespace {

#ifndef _WIN32

constexpr quint8 kEchoRequest = 8;
constexpr quint8 kEchoReply = 0;
constexpr int kHeaderSize = 8;
constexpr int kReceiveBufferSize = 1024 + 60 + kHeaderSize;

// Internet checksum: big-endian 16-bit words summed, an odd last byte padded with a zero, carries
// folded back in, then the sum complemented.
quint16 checksum(const QByteArray& bytes) {
  quint32 sum = 0;
  const auto* p = reinterpret_cast<const quint8*>(bytes.constData());
  qsizetype n = bytes.size();
  for (; n > 1; n -= 2, p += 2) sum += quint32(p[0] << 8 | p[1]);
  if (n) sum += quint32(p[0] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return quint16(~sum);
}

class LinuxEchoClient : public EchoClient {
 public:
  ~LinuxEchoClient() override { closeSocket(); }

  bool send(quint32 address, const QByteArray& data, quint16 sequence, EchoError* error) override {
    closeSocket();
    if (!openSocket(error)) return false;
    address_ = address;
    sequence_ = sequence;
    // A new random identifier for each request, so a raw socket can tell this request's replies
    // from other programs' echoes.
    identifier_ = quint16(rng_());
    QByteArray packet(kHeaderSize, '\0');
    packet[0] = char(kEchoRequest);
    packet[4] = char(identifier_ >> 8);
    packet[5] = char(identifier_ & 0xFF);
    packet[6] = char(sequence >> 8);
    packet[7] = char(sequence & 0xFF);
    packet += data;
    // Computed while the checksum bytes are still zero, then written into bytes 2 and 3.
    const quint16 sum = checksum(packet);
    packet[2] = char(sum >> 8);
    packet[3] = char(sum & 0xFF);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    // The caller's address is in host order; the socket address needs network order.
    to.sin_addr.s_addr = htonl(address);
    if (::sendto(fd_, packet.constData(), size_t(packet.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
      if (error) *error = {false, QString::fromLocal8Bit(std::strerror(errno))};
      closeSocket();
      return false;
    }
    return true;
  }

  std::optional<int> takeReply() override {
    if (fd_ < 0) return std::nullopt;
    char buffer[kReceiveBufferSize];
    for (;;) {
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
      // The socket is non-blocking, so an empty queue returns at once with -1.
      if (n < 0) return std::nullopt;  // nothing more for now (or an error: treated as no reply)
      if (ntohl(from.sin_addr.s_addr) != address_) continue;
      int offset = 0;
      if (raw_) {
        // A raw socket delivers the IP header first, and a valid one is at least 20 bytes.
        if (n < 20) continue;
        // The header length is the low nibble counted in 32-bit words: 0x45 gives 20 bytes.
        offset = (quint8(buffer[0]) & 0x0F) * 4;
      }
      if (n < offset + kHeaderSize) continue;
      const auto* icmp = reinterpret_cast<const quint8*>(buffer + offset);
      if (icmp[0] != kEchoReply || icmp[1] != 0) continue;
      // A datagram socket gets only its own replies (the system sets the identifier).
      if (raw_ && quint16(icmp[4] << 8 | icmp[5]) != identifier_) continue;
      if (quint16(icmp[6] << 8 | icmp[7]) != sequence_) continue;
      closeSocket();
      // Counts only the echoed data, without the IP and ICMP headers; closing the socket makes any
      // later duplicate reply impossible to receive.
      return int(n - offset - kHeaderSize);
    }
  }

  void cancel() override { closeSocket(); }

 private:
  bool openSocket(EchoError* error) {
    // Tries the unprivileged datagram socket first and falls back to a raw socket only when the
    // system refuses it.
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw_ = false;
    if (fd_ >= 0) return true;
    const int dgramErrno = errno;
    fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw_ = true;
    if (fd_ >= 0) return true;
    const int rawErrno = errno;
    if (error) {
      // Reports notPermitted only when both sockets were refused for lack of permission; any other
      // failure keeps the raw socket's reason and puts no blame on permission.
      const bool denied = (dgramErrno == EACCES || dgramErrno == EPERM) && (rawErrno == EACCES || rawErrno == EPERM);
      *error = {denied, QString::fromLocal8Bit(std::strerror(rawErrno))};
    }
    return false;
  }
  void closeSocket() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
  bool raw_ = false;
  quint32 address_ = 0;
  quint16 identifier_ = 0, sequence_ = 0;
  std::mt19937 rng_{std::random_device{}()};
};

#else  // _WIN32

// The system's ICMP helper (win::IcmpEcho) needs no privilege.
class WindowsEchoClient : public EchoClient {
 public:
  bool send(quint32 address, const QByteArray& data, quint16, EchoError* error) override {
    std::string why;
    bool notPermitted = false;
    if (echo_.send(address, std::vector<char>(data.begin(), data.end()), &why, &notPermitted)) return true;
    if (error) *error = {notPermitted, QString::fromStdString(why)};
    return false;
  }
  std::optional<int> takeReply() override { return echo_.takeReply(); }
  void cancel() override { echo_.cancel(); }

 private:
  win::IcmpEcho echo_;
};

#endif

}  // namespace

std::unique_ptr<EchoClient> makeSystemEchoClient() {
#ifdef _WIN32
  return std::make_unique<WindowsEchoClient>();
#else
  return std::make_unique<LinuxEchoClient>();
#endif
}

}  // namespace kv
