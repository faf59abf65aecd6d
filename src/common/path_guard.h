#pragma once
// Keeping a path inside its folder: a project, its files, its bin folder and its certificates may
// come from someone else, so a symbolic link among them must never lead the program to read or
// write a file elsewhere.
#include <QString>

#include <optional>

namespace kv {

// How the system compares file names and paths.
#ifdef Q_OS_WIN
inline constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
inline constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

struct LinkOutside {
  QString link;    // the link found on the way (the path itself or a folder above it)
  QString target;  // where it leads, as an absolute path
};

// Follows `path` from `folder` down, one name at a time, and returns the first link that leads
// outside `folder` (a dangling one included), or nothing when the path, existing or not, stays
// inside. `path` is expected to name something in `folder` (or `folder` itself, which is then
// looked at from its parent).
std::optional<LinkOutside> findLinkOutside(const QString& path, const QString& folder);

// The same as a sentence for the user: empty when the path stays inside, otherwise
// "<link> is a link to <target>, which lies outside <folder>. ..." naming both.
QString linkOutsideMessage(const QString& path, const QString& folder);

// For a file that must be its folder's own (a project's step file): the sentence above when the
// file is a link leading out of the folder it stands in, otherwise empty.
QString linkOutsideItsFolder(const QString& path);

}  // namespace kv
