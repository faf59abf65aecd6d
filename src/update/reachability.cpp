/*
 * Runs the reachability check of the update window. system() builds a clock from a shared elapsed
 * timer and a pause that sleeps and then processes events, so the window stays responsive while
 * sendPing polls the EchoClient for each reply. The result reflects the last reply seen.
 */
#include "update/reachability.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "update/echo_client.h"
#include "update/ip_address.h"

namespace kv {

PingClock PingClock::system() {
  // Shared so that the lambda keeps the timer alive after system() returns, and every copy of the
  // clock reads the same start.
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  PingClock c;
  c.nowMs = [timer] { return timer->elapsed(); };
  c.pause = [](int ms) {
    QThread::msleep(ulong(ms));
    QCoreApplication::processEvents();
  };
  return c;
}

PingOutcome sendPing(EchoClient& client, const QString& address, const PingClock& clock, const PingTiming& timing) {
  PingOutcome out;
  const qint64 start = clock.nowMs();
  const auto target = parseAddress(address);
  if (!target) {
    out.failure = PingOutcome::Failure::Error;
    out.error = QStringLiteral("%1 is not a valid address").arg(address);
    return out;
  }
  const QByteArray data = address.toUtf8();
  int successes = 0;
  // With the default timing, replies with data to the first two requests end the loop. Time-outs
  // keep it going until more than 5000 ms have passed since start.
  do {
    const qint64 t = clock.nowMs();
    EchoError error;
    if (!client.send(*target, data, 0, &error)) {
      out.failure = error.notPermitted ? PingOutcome::Failure::NotPermitted : PingOutcome::Failure::Error;
      out.error = error.text;
      out.reachable = false;
      return out;
    }
    std::optional<int> reply;
    do {
      clock.pause(timing.pollMs);
      if (clock.stopRequested && clock.stopRequested()) {
        client.cancel();
        out.failure = PingOutcome::Failure::Stopped;
        out.reachable = false;
        return out;
      }
      reply = client.takeReply();
    } while (!reply && clock.nowMs() - t <= timing.requestTimeoutMs);
    if (!reply) {
      client.cancel();
      reply = 0;  // the request timed out: reported as a reply without data
    }
    // Only a positive byte count counts as a reply with data. Zero, including a time-out, counts
    // as empty.
    out.pingRes = *reply > 0 ? PingReplyWithData : PingReplyEmpty;
    if (out.pingRes == PingReplyWithData && ++successes >= timing.successesNeeded) break;
  } while (clock.nowMs() - start <= timing.totalMs);
  // Only the last reply decides, so one success followed by an empty reply before the time runs
  // out gives false.
  out.reachable = out.pingRes == PingReplyWithData;
  return out;
}

}  // namespace kv
