/*
 * Reads, checks and formats dotted IPv4 addresses. parseAddress reuses addressParts' checks, so
 * its unchecked readInt only sees parts already accepted.
 */
#include "update/ip_address.h"

#include "common/intreader.h"

namespace kv {

namespace {
QString withoutBlanks(QString s) {
  // Removes spaces only; other blanks stay and are left to readInt.
  s.remove(QLatin1Char(' '));
  return s;
}
}  // namespace

std::optional<std::array<QString, 4>> addressParts(const QString& text) {
  const QStringList parts = text.trimmed().split(QLatin1Char('.'));
  if (parts.size() != 4) return std::nullopt;
  std::array<QString, 4> out;
  for (int i = 0; i < 4; ++i) {
    out[i] = withoutBlanks(parts[i]);
    const auto v = readInt(out[i]);
    if (!v || *v < 0 || *v > 255) return std::nullopt;
  }
  return out;
}

std::optional<quint32> parseAddress(const QString& text) {
  const auto parts = addressParts(text);
  if (!parts) return std::nullopt;
  quint32 a = 0;
  for (const QString& p : *parts) a = (a << 8) | quint32(*readInt(p));
  return a;
}

QString joinOctets(const QStringList& octets) { return octets.join(QLatin1Char('.')); }

QString formatAddress(quint32 a) {
  return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}

AddressRefusal addressRefusal(quint32 address) {
  const quint32 first = address >> 24;
  if (first == 0) return AddressRefusal::ThisNetwork;
  if (first >= 224 && first <= 239) return AddressRefusal::Multicast;
  if (first >= 240) return AddressRefusal::Reserved;
  return AddressRefusal::None;
}

}  // namespace kv
