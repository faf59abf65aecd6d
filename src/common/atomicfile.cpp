#include "common/atomicfile.h"

#include <QDir>
#include <QSaveFile>

namespace kv {

bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error) {
  QSaveFile file(path);
  auto fail = [&](const QString& reason) {
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
    file.cancelWriting();
    return false;
  };
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  if (file.write(data) != data.size()) return fail(file.errorString());
  if (!file.commit()) return fail(file.errorString());
  return true;
}

}  // namespace kv
