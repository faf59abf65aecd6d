#pragma once
// Decoding a text file that another program may have written: a byte-order mark names UTF-8 or
// UTF-16 (either byte order); without one the bytes are UTF-8 when they are valid UTF-8, and
// otherwise the given single-byte code page.
#include <QByteArray>
#include <QString>

namespace kv {

enum class SingleByteFallback { Latin1, Windows1252 };

QString decodeText(const QByteArray& bytes, SingleByteFallback fallback);

}  // namespace kv
