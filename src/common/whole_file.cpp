/*
 * Opens the file, runs the caller's check, refuses an oversized plain file by its size alone, then
 * reads the bytes; every failure returns with empty bytes and a Failure value.
 */
#include "common/whole_file.h"

#include <QFile>

namespace kv {

WholeFile readWholeFile(const QString& path, qint64 limit, const std::function<void()>& beforeReading) {
  WholeFile out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    out.failure = WholeFile::Failure::CannotOpen;
    out.reason = f.errorString();
    return out;
  }
  if (beforeReading) beforeReading();
  if (limit >= 0 && !f.isSequential() && f.size() > limit) {
    out.failure = WholeFile::Failure::TooLarge;
    return out;
  }
  // Reading one byte past the limit is how a pipe shows it is too large: with limit 10, an
  // eleventh byte read means TooLarge.
  out.bytes = limit >= 0 ? f.read(limit + 1) : f.readAll();
  if (f.error() != QFileDevice::NoError) {
    out.bytes.clear();
    out.failure = WholeFile::Failure::CannotRead;
    out.reason = f.errorString();
    return out;
  }
  if (limit >= 0 && out.bytes.size() > limit) {
    out.bytes.clear();
    out.failure = WholeFile::Failure::TooLarge;
  }
  return out;
}

}  // namespace kv
