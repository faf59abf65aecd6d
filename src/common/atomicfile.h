#pragma once
// Every file the program writes goes through here: the old file stays whole until the new one
// is complete, and a failure comes back with the system's reason.
#include <QByteArray>
#include <QString>

namespace kv {

// Writes `data` to `path` atomically. On failure returns false and sets `error` to a sentence
// naming the file and the system's reason; the old file (if any) is untouched.
bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error = nullptr);

}  // namespace kv
