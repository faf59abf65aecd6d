#pragma once
// The marker scan of subscription templates. A marker is written "@", one character that the scan
// skips, the start bit, ".", the width in bits, "@"; the markers of a template give the byte
// position and length of the value it writes into the output data.
#include <cstdint>
#include <optional>

#include <QByteArray>

namespace kv {

struct MarkerSpan {
  uint32_t position;  // first byte
  uint32_t length;    // number of bytes
};

// Scans `templateUtf8`. Nothing is found when the template holds fewer than two "@" or no marker
// of positive width; otherwise position = (smallest start) div 8 and length = (largest
// start + width) div 8 - position + 1, in 32-bit arithmetic, dividing toward zero.
std::optional<MarkerSpan> scanMarkers(const QByteArray& templateUtf8);

}  // namespace kv
