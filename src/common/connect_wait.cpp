/*
 * Waits for a non-blocking connection attempt on a raw socket to end, then sorts how it ended,
 * with one Winsock body and one POSIX body chosen at compile time. waitWritable() is called first,
 * because a socket becomes writable when its pending connection attempt ends. connectOutcome()
 * then reads the socket's pending error through SO_ERROR and maps it to Connected, Refused,
 * ClosedByPeer or Failed. Only Failed carries a reason, taken from socketErrorText().
 */
#include "common/connect_wait.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#endif

namespace kv {

#ifdef _WIN32

bool waitWritable(int socket, int ms) {
  WSAPOLLFD p{};
  p.fd = SOCKET(socket);
  p.events = POLLOUT;
  // A return of 0 is the timeout and a negative one is a polling error; both read as not writable.
  return WSAPoll(&p, 1, ms) > 0;
}

ConnectOutcome connectOutcome(int socket) {
  int err = 0;
  int len = sizeof err;
  getsockopt(SOCKET(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len);
  // An empty ConnectOutcome is Connected with no reason.
  if (err == 0) return {};
  if (err == WSAECONNREFUSED) return {ConnectEnd::Refused, {}};
  if (err == WSAECONNRESET || err == WSAECONNABORTED || err == WSAESHUTDOWN) return {ConnectEnd::ClosedByPeer, {}};
  return {ConnectEnd::Failed, socketErrorText(err)};
}

std::string socketErrorText(int error) {
  char text[512] = {};
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(error), 0,
                                 text, sizeof text, nullptr);
  std::string out(text, n);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
  // When the code has no system text, FormatMessageA returns 0 and the number itself is shown.
  return out.empty() ? "error " + std::to_string(error) : out;
}

#else

bool waitWritable(int socket, int ms) {
  pollfd p{};
  p.fd = socket;
  p.events = POLLOUT;
  return ::poll(&p, 1, ms) > 0;
}

ConnectOutcome connectOutcome(int socket) {
  int err = 0;
  socklen_t len = sizeof err;
  getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len);
  if (err == 0) return {};
  if (err == ECONNREFUSED) return {ConnectEnd::Refused, {}};
  if (err == ECONNRESET || err == EPIPE) return {ConnectEnd::ClosedByPeer, {}};
  return {ConnectEnd::Failed, socketErrorText(err)};
}

std::string socketErrorText(int error) {
  char buf[256];
  return strerror_r(error, buf, sizeof buf);
}

#endif

}  // namespace kv
