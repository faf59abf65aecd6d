#include "text/language_list.h"

#include <algorithm>

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include "common/win/file_system.h"
#endif

#include "project/workspace.h"

namespace kv {

namespace {

// A file the language switch may offer: only the attributes hidden, system, archive, normal,
// sparse and not-content-indexed (so not read-only, compressed, encrypted, temporary, offline or
// a reparse point).
bool offered(const QFileInfo& fi) {
#ifdef Q_OS_WIN
  const QString native = QDir::toNativeSeparators(fi.absoluteFilePath());
  if (!win::hasPlainFileAttributes(reinterpret_cast<const wchar_t*>(native.utf16()))) return false;
#else
  // Read-only here means: not writable by its owner.
  if (!fi.isFile() || fi.isSymLink() || !(fi.permissions() & QFileDevice::WriteOwner)) return false;
#endif
  return isPlainFolderName(fi.fileName().chopped(4));
}

}  // namespace

QStringList listLanguageFiles(const QString& folder) {
  if (folder.isEmpty()) return {};  // not the current folder
  QDir dir(folder);
  QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot;
#ifdef Q_OS_WIN
  filters |= QDir::System;
#else
  // Names are matched as the language switch opens them: "<name>.lng" exactly.
  filters |= QDir::NoSymLinks | QDir::CaseSensitive;
#endif
  QStringList names;
  for (const QFileInfo& fi : dir.entryInfoList({QStringLiteral("*.lng")}, filters, QDir::NoSort))
    if (fi.fileName().size() > 4 && offered(fi)) names << fi.fileName();
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
    const int c = collator.compare(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  return names;
}

LanguagePage languagePage(int languageCount, int page) {
  LanguagePage p;
  p.pageCount = (languageCount + kLanguageSlots - 1) / kLanguageSlots;
  p.first = kLanguageSlots * (page - 1);
  p.shown = std::clamp(languageCount - p.first, 0, kLanguageSlots);
  p.prevVisible = page > 1;
  p.nextVisible = page < p.pageCount;
  return p;
}

}  // namespace kv
