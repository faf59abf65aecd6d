// The shipped language files: each translation covers every text of this model's windows and
// keeps what the program relies on (blanks at the ends, placeholders); each has its flag.
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "text/texts.h"
#include "support/test_support.h"

namespace kv {
namespace {

const QDir shipped(QStringLiteral(KOLVANE_SOURCE_DIR "/lang"));

// The blocks of the table that this model's windows read, below the language limit.
bool inModelBlocks(int i) {
  const int blocks[][2] = {{0, 699}, {700, 799}, {1000, 1199}, {1700, 2099}, {2600, 2799}, {4100, 4299}, {5000, 5099}};
  for (const auto& b : blocks)
    if (i >= b[0] && i <= b[1]) return true;
  return false;
}

QStringList placeholders(const QString& text) {
  QStringList found;
  for (const auto& m : QRegularExpression(QStringLiteral("%\\d")).globalMatch(text)) found << m.captured();
  found.sort();
  return found;
}

TEST(ShippedLanguages, EveryTranslationIsCompleteAndKeepsBlanksAndPlaceholders) {
  TextTable english;
  english.build();
  const QStringList files = shipped.entryList({"*.lng"}, QDir::Files);
  ASSERT_GE(files.size(), 3);
  const QString unset = QStringLiteral("\x01");
  for (const QString& f : files) {
    if (f == "English.lng") continue;
    SCOPED_TRACE(f.toStdString());
    TextTable t;
    t.build();
    for (int i = 0; i < Language_Limit; ++i)
      if (inModelBlocks(i) && english.at(i) != " ") t.set(i, unset);
    applyLanguageText(t, decodeLanguageText(test::readFile(shipped.filePath(f))));
    for (int i = 0; i < Language_Limit; ++i) {
      const QString& en = english.at(i);
      const QString& tr = t.at(i);
      if (tr == unset) {
        ADD_FAILURE() << "STR" << i << " is not translated: " << en.toStdString();
        continue;
      }
      if (!inModelBlocks(i) || en == " ") continue;
      EXPECT_FALSE(tr.trimmed().isEmpty()) << "STR" << i;
      if (en.startsWith(u' ')) EXPECT_TRUE(tr.startsWith(u' ')) << "STR" << i << " must begin with a blank";
      if (en.endsWith(u' ')) EXPECT_TRUE(tr.endsWith(u' ')) << "STR" << i << " must end with a blank";
      EXPECT_EQ(placeholders(tr), placeholders(en)) << "STR" << i;
    }
    const QImage flag(shipped.filePath(f.chopped(4) + ".bmp"));
    EXPECT_FALSE(flag.isNull()) << "no flag";
  }
  EXPECT_FALSE(QImage(shipped.filePath("DefaultFlag.bmp")).isNull());
}

TEST(ShippedLanguages, EnglishChangesNoBuiltInText) {
  // English.lng only makes English selectable; a copy of the texts would hide later changes.
  TextTable english, t;
  english.build();
  t.build();
  applyLanguageText(t, decodeLanguageText(test::readFile(shipped.filePath("English.lng"))));
  for (int i = 0; i < t.size(); ++i) ASSERT_EQ(t.at(i), english.at(i)) << "STR" << i;
}

}  // namespace
}  // namespace kv
