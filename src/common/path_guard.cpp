/*
 * Walks a path down from its folder one name at a time and stops at the first symbolic link or
 * junction whose target lies outside the folder's real location. linkOutsideMessage() turns that
 * finding into a sentence, and linkOutsideItsFolder() uses the file's own folder as the root.
 */
#include "common/path_guard.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace kv {

namespace {

bool isInside(const QString& path, const QString& root) {
  // The slash is appended before the prefix test, so whole names are compared: with root /a/b, the
  // path /a/b/c is inside but /a/bc is not.
  if (path.compare(root, kPathCase) == 0) return true;
  const QString prefix = root.endsWith(u'/') ? root : root + u'/';
  return path.startsWith(prefix, kPathCase);
}

// A junction exists on Windows only; elsewhere isJunction() is always false.
bool isLink(const QFileInfo& fi) { return fi.isSymLink() || fi.isJunction(); }

}  // namespace

std::optional<LinkOutside> findLinkOutside(const QString& path, const QString& folder) {
  const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  // Targets resolve to canonical paths, so the root is compared in its canonical form too. When
  // the root does not exist, canonicalFilePath() is empty and the cleaned path is used.
  QString rootReal = QFileInfo(root).canonicalFilePath();
  if (rootReal.isEmpty()) rootReal = root;
  const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  const QString rel = QDir(root).relativeFilePath(full);
  if (rel == u"." || rel.isEmpty()) return std::nullopt;
  // A path that climbs out of the folder, or whose relative form is still absolute, is reported as
  // it stands, as both link and target.
  if (rel == u".." || rel.startsWith(QStringLiteral("../")) || QDir::isAbsolutePath(rel))
    return LinkOutside{full, full};

  QString current = root;
  for (const QString& name : rel.split(u'/', Qt::SkipEmptyParts)) {
    current += u'/' + name;
    const QFileInfo fi(current);
    // A link that resolves inside the root is walked past, and the next name is checked.
    if (isLink(fi)) {
      const QString real = fi.canonicalFilePath();
      if (!real.isEmpty()) {
        if (!isInside(real, rootReal)) return LinkOutside{current, real};
        continue;
      }
      // A dangling link: judged by where it would lead.
      const QString target = QDir::cleanPath(fi.symLinkTarget());
      if (target.isEmpty() || !isInside(target, rootReal)) return LinkOutside{current, target};
      // Nothing exists below a dangling link, so there is nothing further to check.
      return std::nullopt;
    }
    // No link can lie below a name that does not exist, so the walk stops and the path counts as
    // inside.
    if (!fi.exists()) break;
  }
  return std::nullopt;
}

QString linkOutsideMessage(const QString& path, const QString& folder) {
  const auto out = findLinkOutside(path, folder);
  if (!out) return {};
  return QStringLiteral(
             "%1 is a link to %2, which lies outside %3. The program neither reads nor writes through "
             "such a link; put the file itself in its place.")
      .arg(QDir::toNativeSeparators(out->link), QDir::toNativeSeparators(out->target),
           QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())));
}

QString linkOutsideItsFolder(const QString& path) { return linkOutsideMessage(path, QFileInfo(path).absolutePath()); }

}  // namespace kv
