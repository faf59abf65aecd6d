#pragma once
// What a file held when a window loaded it, so that OK can tell whether someone else changed it
// on disk in the meantime before writing over it.
#include <QByteArray>
#include <QString>

namespace kv {

class FileStamp {
 public:
  FileStamp() = default;
  // The file as it is now: whether it exists, its size and a hash of its content.
  static FileStamp of(const QString& path);

  bool taken() const { return taken_; }
  // True when the file at `path` no longer is what this stamp saw (created, removed or changed).
  // A stamp never taken reports no change.
  bool changedOnDisk(const QString& path) const;

 private:
  bool taken_ = false;
  bool exists_ = false;
  qint64 size_ = -1;
  QByteArray hash_;
};

}  // namespace kv
