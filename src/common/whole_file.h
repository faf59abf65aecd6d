#pragma once
// Reading a file whole, or learning why it could not be read. The caller words the message: each
// reader names its file in its own way.
#include <functional>

#include <QByteArray>
#include <QString>

namespace kv {

struct WholeFile {
  enum class Failure { None, CannotOpen, CannotRead, TooLarge };
  QByteArray bytes;
  Failure failure = Failure::None;
  QString reason;  // the system's reason for CannotOpen and CannotRead
  explicit operator bool() const { return failure == Failure::None; }
};

// Reads the file at `path`. With `limit` >= 0 a file larger than `limit` bytes is TooLarge: a
// plain file is refused by its size before a byte is read, a pipe or device after `limit` + 1
// bytes. `beforeReading`, when given, runs once the file is open, before the first byte is read
// (a caller's own checks that must come first; it may throw).
WholeFile readWholeFile(const QString& path, qint64 limit = -1, const std::function<void()>& beforeReading = nullptr);

}  // namespace kv
