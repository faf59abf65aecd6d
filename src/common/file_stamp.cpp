/*
 * Records whether a file exists, its size and a SHA-256 of its content, so that a fresh record can
 * be compared with a stored one.
 */
#include "common/file_stamp.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace kv {

FileStamp FileStamp::of(const QString& path) {
  FileStamp s;
  s.taken_ = true;
  const QFileInfo info(path);
  // A dangling symbolic link counts as existing, so its creation or removal is seen as a change.
  s.exists_ = info.exists() || info.isSymLink();
  if (!s.exists_) return s;
  s.size_ = info.size();
  QFile f(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // When the file cannot be opened or read, hash_ stays empty.
  if (f.open(QIODevice::ReadOnly) && hash.addData(&f)) s.hash_ = hash.result();
  return s;
}

bool FileStamp::changedOnDisk(const QString& path) const {
  if (!taken_) return false;
  const FileStamp now = of(path);
  return now.exists_ != exists_ || now.size_ != size_ || now.hash_ != hash_;
}

}  // namespace kv
