#pragma once
// The update protocol between the device updater and the converter (see docs/update-protocol.md):
// UDP datagrams, one request and one reply, each with a sequence number and a CRC.
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace kv::proto {

enum Command : quint8 {
  Hello = 0x01,          // boot port: is the boot loader there?
  GoToBoot = 0x02,       // application port: restart into the boot loader
  Unlock = 0x03,         // boot port: the three protection values
  Erase = 0x04,          // boot port: erase the sectors of a range
  Write = 0x05,          // boot port: write one chunk
  Read = 0x06,           // read port: read one chunk
  WriteCss = 0x07,       // boot port: the code start signature of an image
  WriteInternal = 0x08,  // boot port: internal data
  GoToApp = 0x09,        // boot port: start the application
  Check = 0x0A,          // read port: CRC-32 of a range, compared with the one expected
};
constexpr quint8 kReplyFlag = 0x80;

enum Status : quint8 {
  Ok = 0,
  BadRequest = 1,
  Locked = 2,
  BadProtection = 3,
  OutOfRange = 4,
  NotErased = 5,
  VerifyFailed = 6,
  UnknownCommand = 7,
};

constexpr int kHeaderSize = 12;
constexpr int kMaxPayload = 1024;
constexpr quint32 kSectorSize = 0x800;

struct Packet {
  quint8 command = 0;
  quint8 status = Ok;
  quint16 sequence = 0;
  quint32 address = 0;
  QByteArray payload;
};

QByteArray encode(const Packet& p);
// Nothing when the datagram is not a well-formed packet (wrong marker, length or CRC).
std::optional<Packet> decode(const QByteArray& datagram);

QString commandName(quint8 command);
// Text from the converter (its identification) as one line of plain text: printable characters
// only, line breaks and other controls as blanks, at most `limit` characters.
QString plainText(const QByteArray& bytes, int limit = 64);
QString statusText(quint8 status);

quint16 crc16(const QByteArray& data);  // CRC-16/CCITT-FALSE
quint32 crc32(const QByteArray& data);  // CRC-32 (IEEE 802.3)

// Big-endian helpers.
void putU16(QByteArray& b, quint16 v);
void putU32(QByteArray& b, quint32 v);
quint16 getU16(const QByteArray& b, int at);
quint32 getU32(const QByteArray& b, int at);

// The converter's memory map.
struct Region {
  quint32 start, end;  // [start, end)
};
constexpr quint32 kMemorySize = 0x100000;
constexpr Region kParameterArea{0x07000, 0x07800};
constexpr Region kSystemArea{0x07800, 0x08000};  // protection values, internal data, CSS
constexpr Region kFirmwareArea{0x08000, 0x80000};
constexpr Region kDataArea{0x80000, 0x100000};
// Bank 1 is the firmware area; bank 2 the parameter and data areas.
bool inBank(int bank, quint32 start, quint32 length);
bool inWritableArea(quint32 start, quint32 length);

}  // namespace kv::proto
