#pragma once
// The languages offered in the Options window: the language files of the LANGUAGE folder.
#include <QString>
#include <QStringList>

namespace kv {

// File names ("Italiano.lng", ...) of the language files in `folder`, sorted alphabetically
// without regard to letter case. Only plain files are offered: a read-only file, a folder, a
// link, a device or pipe, and a name the language switch could not load are left out.
QStringList listLanguageFiles(const QString& folder);

// What one page of the language list shows (six slots a page, pages counted from 1).
struct LanguagePage {
  int pageCount = 0;  // the number of languages divided by 6, rounded up
  int first = 0;      // index in the list of the language in slot 1
  int shown = 0;      // slots 1 to `shown` hold a language, the others are hidden
  bool prevVisible = false;
  bool nextVisible = false;
};
constexpr int kLanguageSlots = 6;
LanguagePage languagePage(int languageCount, int page);

}  // namespace kv
