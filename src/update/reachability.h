#pragma once
// The reachability check of the update window: echo requests to the converter until two replies
// with data have come or five seconds have passed.
#include <functional>

#include <QString>

namespace kv {

class EchoClient;

// Outcome of the latest echo request, as the update window keeps it.
enum PingResult : int {
  PingNoReply = 0,        // no reply reported (yet)
  PingReplyWithData = 1,  // a reply carrying at least one byte
  PingReplyEmpty = 2,     // a reply without data, or a request whose time ran out
};

struct PingTiming {
  int requestTimeoutMs = 400;  // wait for each reply at most this long
  int pollMs = 10;             // between two looks at the client the window processes its events
  int totalMs = 5000;          // no new request once this much time has passed
  int successesNeeded = 2;
};

// Time and waiting, so that tests run the check on a clock of their own.
struct PingClock {
  std::function<qint64()> nowMs;        // a monotonic clock in milliseconds
  std::function<void(int ms)> pause;    // sleeps `ms`, then lets the windows process events
  std::function<bool()> stopRequested;  // optional: true ends the check early (window closed)
  static PingClock system();            // the real clock; pause processes pending events
};

struct PingOutcome {
  bool reachable = false;
  int pingRes = PingNoReply;  // the outcome of the last reply received
  enum class Failure { None, NotPermitted, Error, Stopped } failure = Failure::None;
  QString error;  // the reason of an error
};

// Sends echo requests to `address` (the octet texts joined with ".") with the address text as
// data and sequence number 0. Each request waits for its own reply or time-out; a time-out counts
// as a reply without data. Stops at `successesNeeded` replies with data or when the total time is
// over; the result is that of the last reply. An address that is not valid or an error of the
// client ends the check at once with the result false.
PingOutcome sendPing(EchoClient& client, const QString& address, const PingClock& clock, const PingTiming& timing = {});

}  // namespace kv
