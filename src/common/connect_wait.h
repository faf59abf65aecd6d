#pragma once
// The end of a non-blocking connection attempt on one of the system's sockets (POSIX or Winsock):
// waiting for it and telling how it ended. Standard types only, so that the Winsock half compiles
// with the Windows headers alone.
#include <string>

namespace kv {

enum class ConnectEnd {
  Connected,
  Refused,
  // Made, then ended by the other side (a reset or a broken pipe, say after a TLS hello).
  ClosedByPeer,
  Failed,
};

struct ConnectOutcome {
  ConnectEnd end = ConnectEnd::Connected;
  std::string reason;  // the system's words, for Failed
};

// True when `socket` became writable (its connection attempt ended) within `ms`.
bool waitWritable(int socket, int ms);
// How the attempt on a writable `socket` ended.
ConnectOutcome connectOutcome(int socket);
// The system's words for an error number of its sockets (errno, or a Winsock code).
std::string socketErrorText(int error);

}  // namespace kv
