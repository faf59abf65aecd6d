/*
 * Encodes and decodes the update protocol's packets and gives their checksums and readable texts.
 * A packet is "KV", the command, the status, then a big-endian sequence, address and payload
 * length, then the payload and a CRC-16 over all of that. decode accepts a frame only when its
 * size and CRC agree with its header. inBank and inWritableArea test address ranges against the
 * regions the header defines.
 */
#include "update/protocol/protocol.h"

#include <array>

namespace kv::proto {

// Big-endian, high byte first, as every multi-byte field of the packet is.
void putU16(QByteArray& b, quint16 v) {
  b.append(char(v >> 8));
  b.append(char(v & 0xFF));
}
void putU32(QByteArray& b, quint32 v) {
  putU16(b, quint16(v >> 16));
  putU16(b, quint16(v & 0xFFFF));
}
quint16 getU16(const QByteArray& b, int at) { return quint16(quint8(b[at]) << 8 | quint8(b[at + 1])); }
quint32 getU32(const QByteArray& b, int at) { return quint32(getU16(b, at)) << 16 | getU16(b, at + 2); }

// CRC-16 using polynomial 0x1021, processed most significant bit first, starting from 0xFFFF, with
// no final inversion; the table is built once at compile time.
quint16 crc16(const QByteArray& data) {
  static constexpr auto table = [] {
    std::array<quint16, 256> t{};
    for (quint32 i = 0; i < 256; ++i) {
      quint16 c = quint16(i << 8);
      for (int k = 0; k < 8; ++k) c = (c & 0x8000) ? quint16((c << 1) ^ 0x1021) : quint16(c << 1);
      t[i] = c;
    }
    return t;
  }();
  quint16 crc = 0xFFFF;
  for (char c : data) crc = quint16((crc << 8) ^ table[((crc >> 8) ^ quint8(c)) & 0xFF]);
  return crc;
}

// The standard reflected CRC-32 (polynomial 0xEDB88320, starting from all ones and inverted at the
// end).
quint32 crc32(const QByteArray& data) {
  static const auto table = [] {
    std::array<quint32, 256> t{};
    for (quint32 i = 0; i < 256; ++i) {
      quint32 c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  quint32 crc = 0xFFFFFFFFu;
  for (char c : data) crc = table[(crc ^ quint8(c)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

QByteArray encode(const Packet& p) {
  QByteArray b;
  b.reserve(kHeaderSize + p.payload.size() + 2);
  b.append('K');
  b.append('V');
  b.append(char(p.command));
  b.append(char(p.status));
  putU16(b, p.sequence);
  putU32(b, p.address);
  putU16(b, quint16(p.payload.size()));
  b.append(p.payload);
  // The CRC covers the 12 bytes written above plus the payload, and is appended big-endian.
  putU16(b, crc16(b));
  return b;
}

std::optional<Packet> decode(const QByteArray& d) {
  if (d.size() < kHeaderSize + 2 || d[0] != 'K' || d[1] != 'V') return std::nullopt;
  const int length = getU16(d, 10);
  // The size must match exactly, so a frame with bytes left over or cut short is refused.
  if (length > kMaxPayload || d.size() != kHeaderSize + length + 2) return std::nullopt;
  if (crc16(d.left(kHeaderSize + length)) != getU16(d, kHeaderSize + length)) return std::nullopt;
  Packet p;
  p.command = quint8(d[2]);
  p.status = quint8(d[3]);
  p.sequence = getU16(d, 4);
  p.address = getU32(d, 6);
  p.payload = d.mid(kHeaderSize, length);
  return p;
}

QString commandName(quint8 command) {
  // The reply flag is masked off, so a reply is named after the command it answers.
  switch (command & ~kReplyFlag) {
    case Hello: return QStringLiteral("HELLO");
    case GoToBoot: return QStringLiteral("GOTO_BOOT");
    case Unlock: return QStringLiteral("UNLOCK");
    case Erase: return QStringLiteral("ERASE");
    case Write: return QStringLiteral("WRITE");
    case Read: return QStringLiteral("READ");
    case WriteCss: return QStringLiteral("WRITE_CSS");
    case WriteInternal: return QStringLiteral("WRITE_INTERNAL");
    case GoToApp: return QStringLiteral("GOTO_APP");
    case Check: return QStringLiteral("CHECK");
  }
  // Unknown commands are shown as two hex digits of the full byte, reply flag included.
  return QStringLiteral("command 0x%1").arg(command, 2, 16, QLatin1Char('0'));
}

// Line breaks and tabs become spaces and other non-printing characters are dropped; the limit
// counts characters before simplified() collapses runs of spaces.
QString plainText(const QByteArray& bytes, int limit) {
  QString out;
  for (const QChar c : QString::fromUtf8(bytes)) {
    if (out.size() >= limit) break;
    const bool lineBreak =
        c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    if (lineBreak) out += u' ';
    else if (c.isPrint() && !c.isSurrogate()) out += c;
  }
  return out.simplified();
}

QString statusText(quint8 status) {
  switch (status) {
    case Ok: return QStringLiteral("done");
    case BadRequest: return QStringLiteral("the request is malformed");
    case Locked: return QStringLiteral("the boot loader is locked");
    case BadProtection: return QStringLiteral("the protection values are wrong");
    case OutOfRange: return QStringLiteral("the address range may not be written or read");
    case NotErased: return QStringLiteral("the memory is not erased");
    case VerifyFailed: return QStringLiteral("the image in memory does not match its signature");
    case UnknownCommand: return QStringLiteral("the command is unknown");
  }
  return QStringLiteral("status %1").arg(status);
}

namespace {
bool within(Region r, quint32 start, quint32 length) {
  // Adds in 64 bits so start plus length cannot wrap: 0xFFFFFFF0 plus 0x20 stays above every end.
  // The end is exclusive.
  return quint64(start) >= r.start && quint64(start) + length <= r.end;
}
}  // namespace

bool inBank(int bank, quint32 start, quint32 length) {
  if (bank == 1) return within(kFirmwareArea, start, length);
  // Bank 2 is two regions; a range must lie wholly within one of them.
  if (bank == 2) return within(kParameterArea, start, length) || within(kDataArea, start, length);
  return false;
}

bool inWritableArea(quint32 start, quint32 length) { return inBank(1, start, length) || inBank(2, start, length); }

}  // namespace kv::proto
