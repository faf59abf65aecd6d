/*
 * Writes a file by way of a temporary file beside it: write creates a hidden, randomly named file
 * in the target's folder, writes all data unbuffered, flushes and syncs it and copies the target's
 * permissions; commit then moves it over the target with a system replace call on Windows or
 * std::filesystem::rename elsewhere. temp_ holds the temporary name between the two steps; cancel
 * deletes that file, and write calls cancel first, so a second write discards the first.
 * writeFileAtomic is the one-call form, and every failure goes through writeFailure.
 */
#include "common/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include "common/win/file_system.h"
#else
#include <unistd.h>
#endif

namespace kv {

namespace {

#ifndef Q_OS_WIN
// QFile::encodeName gives the path in the local file-name encoding, so names outside ASCII reach
// std::filesystem as the bytes the system expects.
std::filesystem::path fsPath(const QString& p) { return std::filesystem::path(QFile::encodeName(p).toStdString()); }
#endif

bool syncToDisk(QFile& f) {
#ifdef Q_OS_WIN
  return win::commitToDisk(f.handle());
#else
  return ::fsync(f.handle()) == 0;
#endif
}

// Reads errno, so it must be called right after the failing call.
QString systemReason() { return QString::fromLocal8Bit(std::generic_category().message(errno)); }

}  // namespace

QString writeFailure(const QString& path, const QString& reason) {
  return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

AtomicFileWriter::AtomicFileWriter(QString path) : path_(std::move(path)) {}

AtomicFileWriter::~AtomicFileWriter() { cancel(); }

void AtomicFileWriter::cancel() {
  if (!temp_.isEmpty()) QFile::remove(temp_);
  temp_.clear();
}

bool AtomicFileWriter::write(const QByteArray& data, QString* error) {
  cancel();
  const QFileInfo target(path_);
  const QString dir = target.absolutePath();
  auto fail = [&](const QString& reason) {
    if (error) *error = writeFailure(path_, reason);
    cancel();
    return false;
  };
  // A fresh file of our own, never one that already exists (nor a link someone placed there).
  QFile file;
  for (int attempt = 0;; ++attempt) {
    // A name such as ".settings.xml.0000002a.tmp" for a target settings.xml when the generator
    // gives 42.
    const QString name = QStringLiteral("%1/.%2.%3.tmp")
                             .arg(dir, target.fileName())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    file.setFileName(name);
    // NewOnly fails when the name already exists, so a collision leads to another random name
    // instead of writing into someone else's file.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
      temp_ = name;
      break;
    }
    // Gives up when the open failed for a reason other than an existing name, or after 17 tries.
    if (attempt >= 16 || QFileInfo::exists(name) == false) return fail(file.errorString());
  }
  // Unbuffered: each write reaches the system at once, so a full disk shows here.
  qint64 done = 0;
  // A write may take fewer bytes than asked, so the loop continues from where it stopped; zero or
  // negative means failure.
  while (done < data.size()) {
    const qint64 n = file.write(data.constData() + done, data.size() - done);
    if (n <= 0) return fail(file.errorString());
    done += n;
  }
  if (!file.flush()) return fail(file.errorString());
  // The flush only hands the data to the system; the sync puts it on disk before commit can
  // rename, so the target is never replaced by unwritten content.
  if (!syncToDisk(file)) return fail(systemReason());
  file.close();
  if (file.error() != QFileDevice::NoError) return fail(file.errorString());
  // Keep the permissions of the file being replaced (a link's target is none of our business).
  if (target.exists() && !target.isSymLink()) QFile::setPermissions(temp_, target.permissions());
  return true;
}

bool AtomicFileWriter::commit(QString* error) {
  // Also reached after a failed write, since its failure path calls cancel and clears temp_.
  if (temp_.isEmpty()) {
    if (error) *error = writeFailure(path_, QStringLiteral("nothing was written"));
    return false;
  }
#ifdef Q_OS_WIN
  // Replaces the directory entry (a link included) as the rename below does elsewhere.
  const QString from = QDir::toNativeSeparators(temp_), to = QDir::toNativeSeparators(path_);
  unsigned long code = 0;
  if (!win::replaceFile(reinterpret_cast<const wchar_t*>(from.utf16()), reinterpret_cast<const wchar_t*>(to.utf16()),
                        &code)) {
    if (error) *error = writeFailure(path_, qt_error_string(int(code)));
    cancel();
    return false;
  }
#else
  std::error_code ec;
  std::filesystem::rename(fsPath(temp_), fsPath(path_), ec);
  if (ec) {
    if (error) *error = writeFailure(path_, QString::fromLocal8Bit(ec.message()));
    cancel();
    return false;
  }
#endif
  // Once cleared, a later commit reports that nothing was written and the destructor's cancel
  // removes nothing.
  temp_.clear();
  return true;
}

bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error) {
  AtomicFileWriter w(path);
  return w.write(data, error) && w.commit(error);
}

}  // namespace kv
