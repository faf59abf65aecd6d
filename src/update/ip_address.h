#pragma once
// Device addresses as the update window and the device updater read them: four parts separated by
// ".", each (blanks removed) an integer from 0 to 255 read by the program's integer reader.
#include <array>
#include <optional>

#include <QString>
#include <QStringList>

namespace kv {

// The four parts of `text` (surrounding blanks removed, blanks inside each part removed) when
// `text` is a valid address; nothing otherwise.
std::optional<std::array<QString, 4>> addressParts(const QString& text);
inline bool isValidAddress(const QString& text) { return addressParts(text).has_value(); }

// The IPv4 address (host byte order) that `text` names, when it is valid. Parts are read as the
// integer reader reads them, so "192.168.002.010" is 192.168.2.10.
std::optional<quint32> parseAddress(const QString& text);

// The octet texts joined with "." exactly as typed.
QString joinOctets(const QStringList& octets);

// Why an address that is valid still names no single converter to update: 0.x.x.x is "this
// network", 224-239 multicast, 240-255 reserved or broadcast.
enum class AddressRefusal { None, ThisNetwork, Multicast, Reserved };
AddressRefusal addressRefusal(quint32 address);

// Dotted decimal form of an address.
QString formatAddress(quint32 address);

}  // namespace kv
