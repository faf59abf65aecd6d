#pragma once
// Every file the program writes goes through here: the old file stays whole until the new one
// is complete, and a failure comes back with the system's reason.
//
// The new content goes to a temporary file beside the target; every write, the flush and the
// sync to disk are checked before the temporary file replaces the target by a rename. A full
// disk therefore leaves the old file as it was. The rename replaces the directory entry itself:
// when the target is a symbolic link, the link is replaced and whatever it pointed to is never
// written.
#include <QByteArray>
#include <QString>

namespace kv {

// Writes `data` to `path` atomically. On failure returns false and sets `error` to a sentence
// naming the file and the system's reason; the old file (if any) is untouched.
bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error = nullptr);

// The same in two steps, for files that must be replaced together: `write` puts the complete
// content into a temporary file beside `path` (nothing visible changes yet), `commit` then puts
// it in place. A writer destroyed without a successful commit removes its temporary file.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(QString path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool write(const QByteArray& data, QString* error = nullptr);
  bool commit(QString* error = nullptr);
  void cancel();
  const QString& path() const { return path_; }

 private:
  QString path_;
  QString temp_;
};

// "Cannot write <file>: <reason>", the sentence every failed write uses.
QString writeFailure(const QString& path, const QString& reason);

}  // namespace kv
