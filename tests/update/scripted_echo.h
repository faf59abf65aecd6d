#pragma once
// A clock of the test's own and an echo client that answers from a script, for the reachability
// check and the update window.
#include <deque>
#include <vector>

#include "update/echo_client.h"
#include "update/reachability.h"

namespace kv::test {

struct FakeClock {
  qint64 now = 1000;
  int pauses = 0;
  PingClock clock() {
    PingClock c;
    c.nowMs = [this] { return now; };
    c.pause = [this](int ms) {
      now += ms;
      ++pauses;
    };
    return c;
  }
};

// One scripted answer per request: a reply with `bytes` of data after `afterMs`, silence, or a
// failure of the send itself.
struct Answer {
  enum Kind { Reply, Silence, SendError, NotPermitted } kind = Reply;
  int bytes = 0;
  int afterMs = 0;
};

class ScriptedEcho : public EchoClient {
 public:
  ScriptedEcho(FakeClock& clock, std::deque<Answer> script, Answer otherwise)
      : clock_(clock), script_(std::move(script)), otherwise_(otherwise) {}

  bool send(quint32 address, const QByteArray& data, quint16 sequence, EchoError* error) override {
    addresses.push_back(address);
    payloads.push_back(data);
    sequences.push_back(sequence);
    sentAt.push_back(clock_.now);
    current_ = script_.empty() ? otherwise_ : script_.front();
    if (!script_.empty()) script_.pop_front();
    pending_ = current_.kind == Answer::Reply;
    if (current_.kind == Answer::SendError || current_.kind == Answer::NotPermitted) {
      *error = {current_.kind == Answer::NotPermitted, QStringLiteral("scripted failure")};
      return false;
    }
    return true;
  }
  std::optional<int> takeReply() override {
    if (!pending_ || clock_.now - sentAt.back() < current_.afterMs) return std::nullopt;
    pending_ = false;
    return current_.bytes;
  }
  void cancel() override { pending_ = false; }

  std::vector<quint32> addresses;
  std::vector<QByteArray> payloads;
  std::vector<quint16> sequences;
  std::vector<qint64> sentAt;

 private:
  FakeClock& clock_;
  std::deque<Answer> script_;
  Answer otherwise_;
  Answer current_;
  bool pending_ = false;
};

inline const Answer kData{Answer::Reply, 13, 30};
inline const Answer kEmpty{Answer::Reply, 0, 30};
inline const Answer kSilence{Answer::Silence};

}  // namespace kv::test
