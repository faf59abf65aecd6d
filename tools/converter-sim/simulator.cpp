#include "simulator.h"

#include <cstdio>

#include <QDir>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include "common/atomicfile.h"

namespace kv::sim {

using namespace proto;

namespace {
bool within(Region r, quint32 start, quint32 length) {
  return quint64(start) >= r.start && quint64(start) + length <= r.end;
}
bool overlaps(Region r, quint32 start, quint32 length) {
  return quint64(start) < r.end && quint64(start) + length > r.start;
}
// Where the boot loader keeps the firmware's start signature (13 bytes).
constexpr quint32 kCssAddress = 0x07A00;
// The configuration record: "CFG1", then start, length and CRC-32 of the parameter image and of
// the data image (28 bytes). Only the boot loader writes it.
constexpr Region kConfigRecord{0x07A40, 0x07A40 + 28};
// The protection values occupy the first six bytes of the system area and the configuration
// record its own bytes; no request writes over them.
bool inFreeSystemArea(quint32 start, quint32 length, quint32 protectionAddress) {
  if (!within(kSystemArea, start, length) || overlaps(kConfigRecord, start, length)) return false;
  return quint64(start) >= protectionAddress + 6 || quint64(start) + length <= protectionAddress;
}
// A reply with `status` and `payload`; the caller's command, sequence and address are added later.
Packet answered(quint8 status, const QByteArray& payload = QByteArray()) {
  Packet p;
  p.status = status;
  p.payload = payload;
  return p;
}
}  // namespace

Simulator::Simulator(Options options, QObject* parent)
    : QObject(parent), o_(std::move(options)), memory_(int(kMemorySize), char(0xFF)), rng_(o_.seed) {
  mode_ = o_.startInBootLoader ? Mode::BootLoader : Mode::Application;
  // The boot loader's own code, and the protection values it compares against.
  memory_.replace(0, 16, QByteArray("GW52807 BOOT 1.0"));
  QByteArray values;
  for (quint16 p : o_.protections) putU16(values, p);
  memory_.replace(int(o_.protectionAddress), int(values.size()), values);
}

bool Simulator::start(QString* error) {
  const struct {
    QUdpSocket** socket;
    quint16 port;
  } ports[] = {{&app_, o_.appPort}, {&boot_, o_.bootPort}, {&read_, o_.readPort}};
  for (const auto& p : ports) {
    auto* s = new QUdpSocket(this);
    if (!s->bind(o_.address, p.port)) {
      if (error)
        *error = QStringLiteral("cannot listen on %1 port %2: %3")
                     .arg(o_.address.toString())
                     .arg(p.port)
                     .arg(s->errorString());
      return false;
    }
    const int port = p.port;
    connect(s, &QUdpSocket::readyRead, this, [this, s, port] { receive(s, port); });
    *p.socket = s;
  }
  return true;
}

bool Simulator::writeDumps(QString* error) {
  for (const auto& d : o_.dumps)
    if (!writeFileAtomic(d.file, memory_.mid(int(d.start), int(d.length)), error)) return false;
  return true;
}

bool Simulator::chance(double share) {
  if (share <= 0) return false;
  return std::uniform_real_distribution<double>(0, 1)(rng_) < share;
}

void Simulator::receive(QUdpSocket* socket, int port) {
  while (socket->hasPendingDatagrams()) {
    const QNetworkDatagram d = socket->receiveDatagram();
    if (chance(o_.drop)) continue;  // lost on the way in
    process(socket, port, d.data(), d.senderAddress(), quint16(d.senderPort()));
  }
  std::fflush(stdout);
}

bool Simulator::newerThanLast(quint16 sequence) const {
  const quint16 ahead = quint16(sequence - lastSequence_);
  return ahead != 0 && ahead < 0x8000;
}

void Simulator::process(QUdpSocket* socket, int port, const QByteArray& datagram, const QHostAddress& from,
                        quint16 fromPort) {
  const auto req = decode(datagram);
  if (!req || (req->command & kReplyFlag)) return;
  if (o_.stopAfter >= 0 && requests_ >= o_.stopAfter) return;  // the converter went silent
  ++requests_;
  // A repeated request is answered from the cache and never executed twice.
  if (!o_.executeRepeats) {
    for (const Cached& c : cache_) {
      if (c.port == port && c.fromPort == fromPort && c.from == from && c.request == datagram) {
        if (o_.verbose)
          std::printf("repeat %s at 0x%05X: answered from the cache\n", qPrintable(commandName(req->command)),
                      req->address);
        reply(socket, from, fromPort, *decode(c.reply));
        return;
      }
    }
  }
  const bool changesMemory = port == o_.bootPort && (req->command == Erase || req->command == Write ||
                                                     req->command == WriteCss || req->command == WriteInternal);
  bool answer = true;
  Packet rep;
  if (changesMemory && mode_ == Mode::BootLoader && unlocked_ && (from != owner_ || fromPort != ownerPort_) &&
      !o_.executeRepeats) {
    rep.status = Locked;  // unlocked for another updater (or an earlier run of this one)
  } else if (changesMemory && mode_ == Mode::BootLoader && unlocked_ && !o_.executeRepeats &&
             !newerThanLast(req->sequence)) {
    answer = false;  // a late copy of an older request: it must not undo later work
  } else {
    rep = handle(port, *req, &answer);
    if (changesMemory && rep.status == Ok) lastSequence_ = req->sequence;
    if (req->command == Unlock && rep.status == Ok) {
      owner_ = from;
      ownerPort_ = fromPort;
      lastSequence_ = req->sequence;
    }
  }
  if (o_.verbose)
    std::printf("%s %s at 0x%05X: %s\n", answer ? "answer" : "ignore", qPrintable(commandName(req->command)),
                req->address, qPrintable(statusText(rep.status)));
  if (!answer) return;
  rep.command = req->command | kReplyFlag;
  rep.sequence = req->sequence;
  rep.address = req->address;
  cache_.push_back({from, fromPort, quint16(port), datagram, encode(rep)});
  if (cache_.size() > 64) cache_.pop_front();
  reply(socket, from, fromPort, rep);

  // The replay fault: the last ERASE arrives once more, late, after some WRITEs.
  if (req->command == Erase && rep.status == Ok && o_.replayEraseAfter >= 0 && !replay_.done)
    replay_ = {socket, datagram, from, fromPort, 0, false};
  if (req->command == Write && rep.status == Ok && replay_.socket && !replay_.done &&
      ++replay_.writesSince >= o_.replayEraseAfter) {
    replay_.done = true;
    if (o_.verbose) std::printf("the last ERASE arrives again\n");
    process(replay_.socket, o_.bootPort, replay_.datagram, replay_.from, replay_.fromPort);
  }
}

void Simulator::reply(QUdpSocket* socket, const QHostAddress& to, quint16 port, const Packet& p) {
  if (!socket) return;          // a datagram handed in by receiveDatagram()
  if (chance(o_.drop)) return;  // lost on the way out
  const QByteArray datagram = encode(p);
  if (chance(o_.delayShare)) {
    QTimer::singleShot(o_.delayMs, socket, [socket, datagram, to, port] { socket->writeDatagram(datagram, to, port); });
    return;
  }
  socket->writeDatagram(datagram, to, port);
}

quint8 Simulator::write(quint32 address, const QByteArray& data, bool flash) {
  if (flash) {
    // Flash takes new bytes only where it is erased (a repeated write of the same bytes is fine).
    for (int i = 0; i < data.size(); ++i) {
      const char now = memory_[int(address) + i];
      if (now != char(0xFF) && now != data[i]) return NotErased;
    }
  }
  memory_.replace(int(address), int(data.size()), data);
  return Ok;
}

Packet Simulator::handle(int port, const Packet& req, bool* answer) {
  if (port == o_.appPort) return handleApplication(req, answer);
  // A repeated GOTO_APP (its answer was lost) is answered again.
  if (port == o_.bootPort && req.command == GoToApp && mode_ == Mode::Application) return answered(Ok);
  if (mode_ != Mode::BootLoader) {
    *answer = false;
    return Packet();
  }
  if (port == o_.readPort) return handleRead(req);
  return handleBootLoader(req);
}

// Only the application listens on its port, and only for GOTO_BOOT.
Packet Simulator::handleApplication(const Packet& req, bool* answer) {
  if (mode_ != Mode::Application || req.command != GoToBoot) {
    *answer = false;
    return Packet();
  }
  mode_ = Mode::Restarting;
  unlocked_ = false;
  QTimer::singleShot(o_.bootDelayMs, this, [this] {
    if (mode_ == Mode::Restarting) mode_ = Mode::BootLoader;
  });
  return answered(Ok);
}

// The read port: READ and CHECK.
Packet Simulator::handleRead(const Packet& req) {
  const QByteArray& pl = req.payload;
  if (req.command == Check) return check(req);
  if (req.command != Read) return answered(UnknownCommand);
  if (pl.size() != 2) return answered(BadRequest);
  const quint16 n = getU16(pl, 0);
  if (n == 0 || n > kMaxPayload || !within({0, kMemorySize}, req.address, n)) return answered(OutOfRange);
  QByteArray bytes = memory_.mid(int(req.address), n);
  if (o_.corruptReads) bytes[0] = char(bytes[0] ^ 0x5A);
  return answered(Ok, bytes);
}

// The CRC-32 of a range, compared with the one the updater expects. A match that covers a
// configuration image from its start marks that image as verified.
Packet Simulator::check(const Packet& req) {
  const QByteArray& pl = req.payload;
  if (pl.size() != 8) return answered(BadRequest);
  const quint32 length = getU32(pl, 0);
  if (length == 0 || !within({0, kMemorySize}, req.address, length)) return answered(OutOfRange);
  const quint32 crc = crc32(memory_.mid(int(req.address), int(length)));
  QByteArray payload;
  putU32(payload, crc);
  if (crc != getU32(pl, 4)) return answered(VerifyFailed, payload);
  QByteArray part;
  putU32(part, req.address);
  putU32(part, length);
  putU32(part, crc);
  if (req.address == kParameterArea.start) parameterVerified_ = true, parameterPart_ = part;
  if (req.address == kDataArea.start) dataVerified_ = true, dataPart_ = part;
  // The record is written last, once both images of the pair are verified.
  if (parameterVerified_ && dataVerified_)
    memory_.replace(int(kConfigRecord.start), 28, "CFG1" + parameterPart_ + dataPart_);
  return answered(Ok, payload);
}

// The boot loader's port: identification, restart, unlocking, and the commands that change
// memory once it is unlocked.
Packet Simulator::handleBootLoader(const Packet& req) {
  const QByteArray& pl = req.payload;
  switch (req.command) {
    case Hello: return answered(Ok, o_.hello);
    case GoToBoot: return answered(Ok);
    case GoToApp: {
      mode_ = Mode::Application;
      unlocked_ = false;
      QString error;
      if (!writeDumps(&error)) std::fprintf(stderr, "converter-sim: %s\n", qPrintable(error));
      // The application takes the new configuration only when both of its images were verified
      // since they were last changed; otherwise it keeps running without it.
      std::printf("application started, configuration %s\n",
                  parameterVerified_ && dataVerified_ ? "verified" : "not verified");
      return answered(Ok);
    }
    case Unlock: {
      if (pl.size() != 6) return answered(BadRequest);
      bool match = req.address == o_.protectionAddress;
      for (int i = 0; i < 3; ++i)
        match = match && getU16(pl, 2 * i) == getU16(memory_, int(o_.protectionAddress) + 2 * i);
      unlocked_ = match;
      return answered(match ? Ok : BadProtection);
    }
    default: break;
  }
  if (req.command != Erase && req.command != Write && req.command != WriteCss && req.command != WriteInternal)
    return answered(UnknownCommand);
  if (!unlocked_) return answered(Locked);
  return answered(changeMemory(req));
}

quint8 Simulator::changeMemory(const Packet& req) {
  const QByteArray& pl = req.payload;
  switch (req.command) {
    case Erase: return erase(req);
    case Write:
      if (pl.isEmpty()) return BadRequest;
      if (!inWritableArea(req.address, quint32(pl.size()))) return OutOfRange;
      if (overlaps(kParameterArea, req.address, quint32(pl.size()))) parameterVerified_ = false;
      if (overlaps(kDataArea, req.address, quint32(pl.size()))) dataVerified_ = false;
      if (!parameterVerified_ || !dataVerified_)
        memory_.replace(int(kConfigRecord.start), 28, QByteArray(28, char(0xFF)));
      if (o_.ignoreWriteAt && *o_.ignoreWriteAt == req.address) {
        o_.ignoreWriteAt.reset();  // acknowledged, but the bytes never reach the memory
        return Ok;
      }
      return write(req.address, pl, true);
    case WriteCss: {
      if (pl.size() != 13) return BadRequest;
      if (!inFreeSystemArea(req.address, 13, o_.protectionAddress)) return OutOfRange;
      const quint32 start = getU32(pl, 1), length = getU32(pl, 5);
      if (!inWritableArea(start, length)) return OutOfRange;
      if (crc32(memory_.mid(int(start), int(length))) != getU32(pl, 9)) return VerifyFailed;
      return write(req.address, pl, false);
    }
    case WriteInternal:
      if (pl.size() < 2) return BadRequest;
      if (quint8(pl[0]) != 0x02) return UnknownCommand;
      if (!inFreeSystemArea(req.address, quint32(pl.size() - 1), o_.protectionAddress)) return OutOfRange;
      return write(req.address, pl.mid(1), false);
  }
  return UnknownCommand;
}

quint8 Simulator::erase(const Packet& req) {
  const QByteArray& pl = req.payload;
  if (pl.size() != 4) return BadRequest;
  const quint32 length = getU32(pl, 0);
  if (req.address % kSectorSize || length % kSectorSize || length == 0 || !inWritableArea(req.address, length))
    return OutOfRange;
  // The old start signature goes before any of the firmware does, so a power loss during the
  // update never starts a half-written firmware.
  if (overlaps(kFirmwareArea, req.address, length)) memory_.replace(int(kCssAddress), 13, QByteArray(13, char(0xFF)));
  if (overlaps(kParameterArea, req.address, length)) parameterVerified_ = false;
  if (overlaps(kDataArea, req.address, length)) dataVerified_ = false;
  if (!parameterVerified_ || !dataVerified_)  // the record goes before any image changes
    memory_.replace(int(kConfigRecord.start), 28, QByteArray(28, char(0xFF)));
  memory_.replace(int(req.address), int(length), QByteArray(int(length), char(0xFF)));
  return Ok;
}

}  // namespace kv::sim
