/*
 * Runs one job against a converter over UDP. run opens the socket and hands each operation to
 * runOperation, which enters the boot loader if needed, unlocks, erases, writes, verifies,
 * optionally reads back and finishes. Every exchange goes through request, which numbers the
 * packet, resends it with growing waits and accepts only a reply matching sender, command and
 * sequence. Errors and stops travel as thrown Failure or Aborted up to run, which turns them into
 * false and a message. inBootLoader_ and unlocked_ carry over between operations and decide which
 * steps the next one repeats.
 */
#include "session.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include "update/ip_address.h"

namespace kv::updater {

using namespace proto;

namespace {
// Writes "0x" and upper-case hex padded to at least five digits, so 0x1a becomes "0x0001A"; longer
// values are not cut.
QString hex(quint32 v) {
  return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(5, QLatin1Char('0'));
}
// Milliseconds since the first call; the static timer is started once, so every session reads the
// same clock.
qint64 nowMs() {
  static QElapsedTimer t = [] {
    QElapsedTimer e;
    e.start();
    return e;
  }();
  return t.elapsed();
}
}  // namespace

Session::Session(const Job& job, SessionTiming timing, std::function<void(const Progress&)> progress)
    : job_(job), timing_(std::move(timing)), progress_(std::move(progress)) {}

Session::~Session() = default;

// Every progress line carries the current operation number (0 before the first) and the number of
// operations; with no callback nothing is sent.
void Session::say(const QString& text, qint64 done, qint64 total) {
  if (progress_) progress_({current_, int(job_.operations.size()), text, done, total});
}

// Before any measured reply the round trip counts as 20 ms, giving 4*20+20 = 100 ms inside
// 50..400. With the default timing the waits are 100, 200, 400, 800, and then 800 for the rest of
// the 16 tries.
std::vector<int> Session::waits() const {
  const double rtt = smoothedRoundTripMs_ < 0 ? 20 : smoothedRoundTripMs_;
  int wait = std::clamp(int(4 * rtt) + 20, timing_.shortestWaitMs, timing_.firstWaitLimitMs);
  std::vector<int> out;
  for (int i = 0; i < timing_.tries; ++i, wait = std::min(2 * wait, timing_.longestWaitMs)) out.push_back(wait);
  return out;
}

Packet Session::request(Target to, quint8 command, quint32 address, const QByteArray& payload,
                        const std::vector<int>& tries) {
  Packet req;
  req.command = command;
  // The sequence advances per request, not per try, so every resend carries the same number and a
  // reply to any try matches; the 16-bit counter wraps.
  req.sequence = ++sequence_;
  req.address = address;
  req.payload = payload;
  const QByteArray datagram = encode(req);
  const QHostAddress host(to.address);
  // A stop asked for ends the run here, between two commands.
  if (abort_ && abort_->load()) throw Aborted{};
  // Only HELLO, READ and CHECK count as harmless. The flag is set before the first send, so a
  // failure after it still reports the converter as touched.
  if (command != Hello && command != Read && command != Check) touched_ = true;
  ++requests_;
  for (size_t attempt = 0; attempt < tries.size(); ++attempt) {
    // The job's time budget is checked before each try, so an overrun is caught at the next try
    // and not in the middle of a wait.
    if (nowMs() - startMs_ > timing_.totalMs)
      throw Failure{QStringLiteral("the update did not finish within %1 s").arg(timing_.totalMs / 1000)};
    if (attempt > 0) ++retries_;
    // A send error (say, the port is unreachable) is a try without an answer.
    socket_->writeDatagram(datagram, host, to.port);
    QElapsedTimer sent;
    sent.start();
    // Each try gets its own wait, counted from its send.
    QDeadlineTimer deadline(tries[attempt]);
    while (!deadline.hasExpired()) {
      // The wait passed on is never below 1 ms.
      if (!socket_->hasPendingDatagrams() &&
          !socket_->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
        continue;
      while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram d = socket_->receiveDatagram();
        // Datagrams from any other address or port are dropped; all pending datagrams are drained
        // before waiting again.
        if (d.senderAddress().toIPv4Address() != to.address || d.senderPort() != to.port) continue;
        const auto reply = decode(d.data());
        // Replies to earlier tries or earlier requests (late or doubled) are skipped.
        if (!reply || reply->command != (command | kReplyFlag) || reply->sequence != req.sequence) continue;
        if (attempt == 0) {  // a reply to a repeated request might answer an earlier try
          // The weights are 7/8 old and 1/8 new, so a smoothed 20 ms and a 36 ms sample give 22
          // ms.
          const double ms = double(sent.nsecsElapsed()) / 1e6;
          smoothedRoundTripMs_ = smoothedRoundTripMs_ < 0 ? ms : 0.875 * smoothedRoundTripMs_ + 0.125 * ms;
        }
        return *reply;
      }
    }
  }
  throw Failure{QStringLiteral("the converter at %1 port %2 did not answer %3 at %4 (%5 tries)")
                    .arg(formatAddress(to.address))
                    .arg(to.port)
                    .arg(commandName(command), hex(address))
                    .arg(tries.size())};
}

// Only status Ok passes; the message names the reply's command and the address the caller gives.
void Session::expectOk(const Packet& reply, Target to, quint32 address) {
  if (reply.status == Ok) return;
  throw Failure{QStringLiteral("the converter at %1 port %2 refused %3 at %4: %5")
                    .arg(formatAddress(to.address))
                    .arg(to.port)
                    .arg(commandName(reply.command), hex(address), statusText(reply.status))};
}

void Session::enterBootLoader(const JobOperation& op) {
  // The switch goes to the application port and the hellos to the operation's boot port, both at
  // the same address.
  const Target app{op.address, job_.applicationPort}, boot{op.address, op.port};
  say(QStringLiteral("Switching the converter at %1 to its boot loader").arg(op.addressText));
  // The application acknowledges and restarts; a converter already in its boot loader does not
  // answer there, so no answer is no failure. GOTO_BOOT is sent again with each HELLO until the
  // application has answered once, so a lost request does not leave the converter where it was.
  const qint64 until = nowMs() + timing_.bootSwitchMs;
  bool restarting = false;
  for (;;) {
    if (!restarting) {
      try {
        // One 100 ms try; a failure is swallowed and the switch is sent again on the next pass.
        expectOk(request(app, GoToBoot, 0, {}, {100}), app, 0);
        restarting = true;
      } catch (const Failure&) {
      }
    }
    // The boot loader answers once the restart is over.
    try {
      // One 200 ms try per pass. An Aborted from request is not caught here and leaves the loop.
      const Packet hello = request(boot, Hello, 0, {}, {200});
      expectOk(hello, boot, 0);
      // The converter's own words, shown as one line of plain text only.
      say(QStringLiteral("Boot loader: %1").arg(plainText(hello.payload)));
      break;
    } catch (const Failure&) {
      // The limit is checked only after a failed hello, so the last pass may run past it.
      if (nowMs() >= until)
        throw Failure{QStringLiteral("the converter at %1 did not answer on its boot port %2 within %3 s")
                          .arg(op.addressText)
                          .arg(op.port)
                          .arg(timing_.bootSwitchMs / 1000)};
    }
  }
  inBootLoader_ = true;
  // A switch clears the unlock, so runOperation unlocks again after every entry into the boot
  // loader.
  unlocked_ = false;
}

void Session::runOperation(const JobOperation& op) {
  const Target boot{op.address, op.port};
  // GOTO_APP is sent only while the session believes the converter is in its boot loader; clearing
  // the flag makes the next line switch back.
  if (op.goToAppBefore && inBootLoader_) {
    expectOk(request(boot, GoToApp, 0, {}), boot, 0);
    inBootLoader_ = false;
  }
  if (!inBootLoader_ || op.goToBootBefore) enterBootLoader(op);
  // The unlock goes out once per stay in the boot loader, and again whenever the operation's
  // protectionEnabled is exactly "1".
  if (!unlocked_ || op.protectionEnabled == QLatin1String("1")) unlock(boot);
  eraseImageArea(op);
  writeImage(op);
  verifyImage(op);
  if (op.readBack) readImageBack(op);
  finishOperation(op);
}

void Session::unlock(Target boot) {
  QByteArray values;
  // Each protection value is sent as 16 bits, in job order.
  for (quint16 p : job_.protections) putU16(values, p);
  expectOk(request(boot, Unlock, job_.protectionAddress, values), boot, job_.protectionAddress);
  unlocked_ = true;
}

// Erases the sectors of the image, or its whole area.
void Session::eraseImageArea(const JobOperation& op) {
  const Target boot{op.address, op.port};
  const quint32 size = quint32(op.image.size());
  // Without eraseMemory the range is the image itself. With it, the area containing op.start
  // replaces the range; if no area contains it, the image range stays.
  quint32 eraseStart = op.start, eraseEnd = op.start + size;
  if (op.eraseMemory) {
    for (Region r : {kFirmwareArea, kParameterArea, kDataArea})
      if (op.start >= r.start && op.start < r.end) eraseStart = r.start, eraseEnd = r.end;
  }
  // The range is rounded out to whole sectors. With a sector size of 0x400, the range
  // 0x10010..0x10410 becomes 0x10000..0x10800; an end already on a boundary stays, thanks to the
  // outer modulo.
  eraseStart -= eraseStart % kSectorSize;
  eraseEnd += (kSectorSize - eraseEnd % kSectorSize) % kSectorSize;
  say(QStringLiteral("Erasing %1..%2").arg(hex(eraseStart), hex(eraseEnd - 1)));
  QByteArray length;
  putU32(length, eraseEnd - eraseStart);
  // A single ERASE carries the start as its address and the length as its payload.
  expectOk(request(boot, Erase, eraseStart, length), boot, eraseStart);
}

void Session::writeImage(const JobOperation& op) {
  const Target boot{op.address, op.port};
  const QString name = QFileInfo(op.fileName).fileName();
  const quint32 size = quint32(op.image.size());
  const QString writing = QStringLiteral("Writing %1 (%2 bytes) at %3").arg(name).arg(size).arg(hex(op.start));
  say(writing, 0, size);
  int lastTenth = 0;
  // The image goes in chunks of kMaxPayload, and the last chunk may be shorter; an empty image
  // sends nothing.
  for (quint32 at = 0; at < size; at += kMaxPayload) {
    const QByteArray chunk = op.image.mid(at, kMaxPayload);
    expectOk(request(boot, Write, op.start + at, chunk), boot, op.start + at);
    // The product is taken in 64 bits so that 10 times a large offset cannot overflow. For a size
    // of 1000, a chunk ending at 250 gives tenth 2, shown as "20%"; a line goes out only when the
    // tenth changes.
    const int tenth = int((quint64(at) + chunk.size()) * 10 / size);
    if (tenth != lastTenth) {
      lastTenth = tenth;
      say(QStringLiteral("%1: %2%").arg(writing).arg(tenth * 10), at + chunk.size(), size);
    }
  }
}

// Every image is verified on the converter: it computes the CRC-32 of the range it holds and
// compares it with the image's.
void Session::verifyImage(const JobOperation& op) {
  // Verify and read back use portSec, not the boot port.
  const Target read{op.address, op.portSec};
  const QString name = QFileInfo(op.fileName).fileName();
  const quint32 size = quint32(op.image.size());
  const QString verifying = QStringLiteral("Verifying %1 (CRC-32)").arg(name);
  say(verifying, 0, size);
  const quint32 expected = crc32(op.image);
  QByteArray check;
  putU32(check, size);
  putU32(check, expected);
  const Packet reply = request(read, Check, op.start, check);
  // A VerifyFailed reply with four payload bytes is read as the converter's own CRC and set
  // against the image's. Any other refusal is left to expectOk.
  if (reply.status == VerifyFailed && reply.payload.size() == 4)
    throw Failure{QStringLiteral("verify: the converter's memory at %1..%2 does not hold %3 "
                                 "(CRC-32 0x%4, the image has 0x%5)")
                      .arg(hex(op.start), hex(op.start + size - 1), name)
                      .arg(getU32(reply.payload, 0), 8, 16, QLatin1Char('0'))
                      .arg(expected, 8, 16, QLatin1Char('0'))};
  expectOk(reply, read, op.start);
  // Even an Ok reply must carry exactly the expected CRC.
  if (reply.payload.size() != 4 || getU32(reply.payload, 0) != expected)
    throw Failure{QStringLiteral("verify: the converter at %1 port %2 gave no valid CRC-32 for %3")
                      .arg(formatAddress(read.address))
                      .arg(read.port)
                      .arg(name)};
  say(QStringLiteral("%1: verified").arg(verifying), size, size);
}

void Session::readImageBack(const JobOperation& op) {
  const Target read{op.address, op.portSec};
  const QString name = QFileInfo(op.fileName).fileName();
  const quint32 size = quint32(op.image.size());
  const QString reading = QStringLiteral("Reading back %1").arg(name);
  say(reading, 0, size);
  int lastReadTenth = 0;
  for (quint32 at = 0; at < size; at += kMaxPayload) {
    // The last request asks only for the bytes that are left.
    const quint16 n = quint16(std::min<quint32>(kMaxPayload, size - at));
    QByteArray len;
    putU16(len, n);
    const Packet reply = request(read, Read, op.start + at, len);
    expectOk(reply, read, op.start + at);
    const QByteArray expected = op.image.mid(at, n);
    if (reply.payload != expected) {
      qsizetype i = 0;
      while (i < reply.payload.size() && i < n && reply.payload[i] == expected[i]) ++i;
      throw Failure{QStringLiteral("read back: the converter's memory differs from %1 at %2")
                        .arg(name, hex(op.start + at + quint32(i)))};
    }
    const int tenth = int((quint64(at) + n) * 10 / size);
    // The tenth is kept below 10, so the "identical" line stands in for 100%.
    if (tenth != lastReadTenth && tenth < 10) {
      lastReadTenth = tenth;
      say(QStringLiteral("%1: %2%").arg(reading).arg(tenth * 10), at + n, size);
    }
  }
  say(QStringLiteral("%1: identical").arg(reading), size, size);
}

// The start signature, the internal data and the switch to the application, each when asked for.
void Session::finishOperation(const JobOperation& op) {
  const Target boot{op.address, op.port};
  const QString name = QFileInfo(op.fileName).fileName();
  const quint32 size = quint32(op.image.size());
  if (op.writeCss) {
    say(QStringLiteral("Writing the start signature of %1 at %2").arg(name, hex(op.cssAddress)));
    QByteArray css;
    // The signature is one command byte followed by the start, the size and the CRC-32 of the
    // image.
    css.append(char(op.cssCommand));
    putU32(css, op.start);
    putU32(css, size);
    putU32(css, crc32(op.image));
    expectOk(request(boot, WriteCss, op.cssAddress, css), boot, op.cssAddress);
  }
  if (op.writeInternalData) {
    say(QStringLiteral("Writing internal data at %1").arg(hex(op.widAddress)));
    // The payload is the command byte followed by widData.
    expectOk(request(boot, WriteInternal, op.widAddress, char(op.widCommand) + op.widData), boot, op.widAddress);
  }
  if (op.goToAppAfter) {
    say(QStringLiteral("Starting the converter's application"));
    expectOk(request(boot, GoToApp, 0, {}), boot, 0);
    // With the flag cleared, the next operation enters the boot loader again.
    inBootLoader_ = false;
  }
}

bool Session::run(QString* error) {
  // The time budget of request counts from here.
  startMs_ = nowMs();
  // A new run starts at a random sequence number, so nothing of an earlier run is taken for it.
  sequence_ = quint16(QRandomGenerator::global()->generate());
  socket_ = std::make_unique<QUdpSocket>();
  // Binds any IPv4 address on a system-chosen port. A failure here returns before any operation
  // runs.
  if (!socket_->bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
    if (error) *error = QStringLiteral("cannot open a UDP socket: %1").arg(socket_->errorString());
    return false;
  }
  try {
    for (const JobOperation& op : job_.operations) {
      current_ = op.number;
      say(QStringLiteral("Operation %1 of %2: %3 at %4")
              .arg(op.number)
              .arg(job_.operations.size())
              .arg(QDir::toNativeSeparators(op.fileName), hex(op.start)));
      runOperation(op);
    }
  } catch (const Failure& f) {
    // The message is prefixed with the operation number once an operation has started.
    if (error) *error = current_ ? QStringLiteral("Operation %1: %2").arg(current_).arg(f.text) : f.text;
    socket_.reset();
    return false;
  } catch (const Aborted&) {
    // Set only on a stop, so a caller can tell a stop apart from a failure and then ask left().
    aborted_ = true;
    if (error) *error = QStringLiteral("stopped by the user");
    socket_.reset();
    return false;
  }
  socket_.reset();
  return true;
}

}  // namespace kv::updater
