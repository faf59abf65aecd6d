/*
 * Keeps a project's update records on disk. keepSentImages writes each sent image atomically under
 * bin/sent/ADDRESS. updateLogLine formats one log entry, with a CRC-32 per image taken from
 * imageCrc32. appendUpdateLog appends that entry to bin/update.log while it holds a lock file.
 */
#include "update/update_record.h"

#include <array>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include "common/atomicfile.h"
#include "update/ip_address.h"

namespace kv {

quint32 imageCrc32(const QByteArray& data) {
  // A constexpr lambda builds the 256-entry table once, using the reflected bitwise method. The
  // expression 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the
  // polynomial is XORed in without a branch.
  static constexpr auto table = [] {
    std::array<quint32, 256> t{};
    for (quint32 i = 0; i < 256; ++i) {
      quint32 c = i;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
      t[i] = c;
    }
    return t;
  }();
  // The CRC starts from all ones and is inverted at the end, so empty data gives ~0xFFFFFFFF = 0.
  quint32 crc = 0xFFFFFFFFu;
  for (char c : data) crc = table[(crc ^ quint8(c)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

QString sentImagesFolder(const QString& projectFolder, quint32 address) {
  return projectFolder + QStringLiteral("/bin/sent/") + formatAddress(address);
}

bool keepSentImages(const QString& projectFolder, quint32 address, const QList<SentImage>& images, QString* error) {
  const QString folder = sentImagesFolder(projectFolder, address);
  if (!QDir().mkpath(folder)) {
    if (error) *error = writeFailure(folder, QStringLiteral("the folder cannot be created"));
    return false;
  }
  // The loop stops at the first failed write; images written before that one stay replaced.
  for (const SentImage& image : images)
    if (!writeFileAtomic(folder + u'/' + image.name, image.bytes, error)) return false;
  return true;
}

QString updateLogLine(quint32 address, const QString& options, int exitCode, const QList<SentImage>& images,
                      const QString& result) {
  QStringList sums;
  for (const SentImage& image : images)
    sums << QStringLiteral("%1 crc32=%2").arg(image.name).arg(imageCrc32(image.bytes), 8, 16, QLatin1Char('0'));
  // Newlines in the result become spaces so that each entry stays on one line. The sums and the
  // result go in through the last arg call, so their text is never scanned for further
  // placeholders.
  return QStringLiteral("%1 %2 %3 exit=%4 %5 | %6")
      .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate), formatAddress(address), options)
      .arg(exitCode)
      .arg(sums.join(QStringLiteral(", ")), QString(result).replace(u'\n', u' '));
}

bool appendUpdateLog(const QString& projectFolder, const QString& line, QString* error) {
  const QString bin = projectFolder + QStringLiteral("/bin");
  QDir().mkpath(bin);
  const QString path = bin + QStringLiteral("/update.log");
  QLockFile lock(bin + QStringLiteral("/update.log.lock"));
  // A lock older than 30 s counts as stale and may be taken over. tryLock waits up to 10 s, and
  // the lock is released when lock goes out of scope at return.
  lock.setStaleLockTime(30000);
  if (!lock.tryLock(10000)) {
    if (error) *error = writeFailure(path, QStringLiteral("another update holds its lock"));
    return false;
  }
  QFile log(path);
  if (!log.open(QIODevice::WriteOnly | QIODevice::Append) || log.write((line + u'\n').toUtf8()) < 0 || !log.flush()) {
    if (error) *error = writeFailure(path, log.errorString());
    return false;
  }
  return true;
}

}  // namespace kv
