// The languages the Options window offers: which files of the LANGUAGE folder count, their
// order, and how they fall on pages of six.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include "text/language_list.h"
#include "support/test_support.h"

namespace kv {
namespace {

TEST(LanguageList, OffersPlainWritableLngFilesSortedWithoutRegardToCase) {
  test::TempDir dir;
  for (const char* name : {"deutsch.lng", "Italiano.lng", "ENGLISH.lng", ".Hidden.lng", "b.lng", "A.lng",
                           "Readonly.lng", "notes.txt", "Flag.bmp", "x.lng.bak"})
    test::writeFile(dir.file(name), "STR0 = x\r\n");
  QFile::setPermissions(dir.file("Readonly.lng"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  QDir(dir.path()).mkdir("Folder.lng");
#ifndef Q_OS_WIN
  // Names match as the switch opens them; links, pipes (reading one would block) are no files.
  test::writeFile(dir.file("Upper.LNG"), "STR0 = x\r\n");
  QFile::link(dir.file("Italiano.lng"), dir.file("Link.lng"));
  ASSERT_EQ(mkfifo(dir.file("Pipe.lng").toLocal8Bit().constData(), 0644), 0);
#endif

  EXPECT_EQ(listLanguageFiles(dir.path()),
            (QStringList{".Hidden.lng", "A.lng", "b.lng", "deutsch.lng", "ENGLISH.lng", "Italiano.lng"}));
}

TEST(LanguageList, MissingFolderOffersNothing) {
  test::TempDir dir;
  EXPECT_TRUE(listLanguageFiles(dir.file("no such folder")).isEmpty());
  EXPECT_TRUE(listLanguageFiles(dir.path()).isEmpty());
  // A workspace whose LANGUAGE folder is unknown lists nothing, not the current folder.
  const QString cwd = QDir::currentPath();
  test::writeFile(dir.file("Stray.lng"), "STR0 = x\r\n");
  QDir::setCurrent(dir.path());
  EXPECT_TRUE(listLanguageFiles(QString()).isEmpty());
  QDir::setCurrent(cwd);
}

TEST(LanguagePage, SixSlotsAPage) {
  const struct {
    int languages, page;
    int pageCount, first, shown;
    bool prev, next;
  } cases[] = {
      {0, 1, 0, 0, 0, false, false},  // nothing to page through
      {1, 1, 1, 0, 1, false, false},  {6, 1, 1, 0, 6, false, false}, {7, 1, 2, 0, 6, false, true},
      {7, 2, 2, 6, 1, true, false},   {13, 1, 3, 0, 6, false, true}, {13, 2, 3, 6, 6, true, true},
      {13, 3, 3, 12, 1, true, false},
  };
  for (const auto& c : cases) {
    const LanguagePage p = languagePage(c.languages, c.page);
    EXPECT_EQ(p.pageCount, c.pageCount) << c.languages << "/" << c.page;
    EXPECT_EQ(p.first, c.first) << c.languages << "/" << c.page;
    EXPECT_EQ(p.shown, c.shown) << c.languages << "/" << c.page;
    EXPECT_EQ(p.prevVisible, c.prev) << c.languages << "/" << c.page;
    EXPECT_EQ(p.nextVisible, c.next) << c.languages << "/" << c.page;
  }
}

}  // namespace
}  // namespace kv
