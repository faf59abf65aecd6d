/*
 * Checks the built-in text table and how language files change it. The built-in English table is
 * compared entry by entry, and single lines are applied to it to pin down the line format. File
 * bytes are decoded from several encodings, and a written template is read back without changes.
 * Load_Language picks a file from the workspace's LANGUAGE folder, falls back to English, and
 * reports files it cannot read.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "text/language.h"
#include "text/texts.h"
#include "project/workspace.h"
#include "support/test_support.h"

using namespace kv;

TEST(TextTable, BuiltInEnglish) {
  TextTable t;
  t.build();
  // The table always holds 5300 entries, even though language lines at 5100 and above are ignored.
  ASSERT_EQ(t.size(), 5300);
  EXPECT_EQ(t.at(0), "Begin");
  EXPECT_EQ(t.at(9), "None Configuration Opened ");
  EXPECT_EQ(t.at(18), "Error! Project not Valid");
  EXPECT_EQ(t.at(2642), "!! The Start Byte must be between 0 and 7");
  EXPECT_EQ(t.at(73), " ");
  // Entry 5247 is the last with real text, and every entry after it up to 5299 is a single blank.
  EXPECT_NE(t.at(5247), " ");
  for (int i = 5248; i < 5300; ++i) EXPECT_EQ(t.at(i), " ") << i;
  // Indexes outside 0..5299 give a null QString rather than failing.
  EXPECT_EQ(t.at(-1), QString());
  EXPECT_EQ(t.at(5300), QString());
}

// One language line, the entry it should touch, and the text expected afterwards.
struct LineCase {
  const char* name;
  const char* line;      // UTF-8
  int index;             // the entry to look at
  const char* expected;  // nullptr: the built-in text stays
};

class LanguageLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(LanguageLine, AppliesAsTheFormatSays) {
  const LineCase& c = GetParam();
  TextTable t;
  t.build();
  // Entry 7 is set away from its built-in text so that the cases can tell "the line was ignored"
  // ("seven" stays) from "the table was rebuilt".
  t.set(7, "seven");
  applyLanguageText(t, QString::fromUtf8(c.line));
  TextTable builtIn;
  builtIn.build();
  // A null expected value means the entry must match a freshly built table, so that case needs no
  // copy of the English text.
  EXPECT_EQ(t.at(c.index), c.expected ? QString::fromUtf8(c.expected) : builtIn.at(c.index));
}

// Several cases pin down the line format. Without a blank before '=', the last index character is
// dropped, so "STR12=" sets entry 1 and leaves 12. A comment marker "/#/" cuts the text, and a
// pilcrow keeps blanks at the ends but cuts the text when it stands in the middle. Empty or
// blank-only text keeps the old entry. The prefix must be upper case and stand first after blanks.
// The index is trimmed and must be a plain decimal number. The last line for an index wins, and
// CR, LF and CRLF all end lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageLine,
    ::testing::Values(
        LineCase{"Plain", "STR18 = Errore! Progetto non valido", 18, "Errore! Progetto non valido"},
        LineCase{"NoBlankBeforeEqualsDropsADigit", "STR12=Hello", 1, "Hello"},
        LineCase{"NoBlankBeforeEqualsLeavesTwelve", "STR12=Hello", 12, "Information"},
        LineCase{"LimitIgnored", "STR5100 = x", 5100, " "}, LineCase{"Entry5247Ignored", "STR5247 = x", 5247, nullptr},
        LineCase{"BelowLimit", "STR5099 = last", 5099, "last"}, LineCase{"EmptyTextKeeps", "STR7 =", 7, "seven"},
        LineCase{"BlanksOnlyKeeps", "STR7 =    ", 7, "seven"},
        LineCase{"CommentOnlyEmpties", "STR7 = /#/ nothing", 7, ""},
        LineCase{"CommentCut", "STR7 = Next /#/ was Step 7", 7, "Next"},
        LineCase{"LowerCaseIgnored", "str7 = x", 7, "seven"}, LineCase{"CharBeforeStrIgnored", "#STR7 = x", 7, "seven"},
        LineCase{"LeadingBlanksDoNotMatter", "   \tSTR7 = x", 7, "x"},
        LineCase{"PilcrowKeepsBlanks", "STR9 = \xc2\xb6None Configuration Opened \xc2\xb6", 9,
                 "None Configuration Opened "},
        LineCase{"PilcrowTwoLeadingBlanks", "STR7 = \xc2\xb6  two", 7, "  two"},
        LineCase{"PilcrowInMiddleCuts", "STR7 = ab\xc2\xb6 cd", 7, "ab"}, LineCase{"NoEquals", "STR7 x", 7, "seven"},
        LineCase{"NotANumber", "STR7a = x", 7, "seven"}, LineCase{"HexIsNotAnIndex", "STR$7 = x", 7, "seven"},
        LineCase{"Negative", "STR-1 = x", 0, "Begin"}, LineCase{"ShortLine", "STR= x", 0, "Begin"},
        LineCase{"IndexTrimmed", "STR 7  = x", 7, "x"}, LineCase{"LaterLineWins", "STR7 = a\nSTR7 = b", 7, "b"},
        LineCase{"CrOnlyLineEnds", "STR7 = a\rSTR8 = b", 8, "b"},
        LineCase{"CrLfLineEnds", "STR7 = a\r\nSTR8 = b\r\n", 7, "a"},
        LineCase{"EqualsInText", "STR7 = a = b", 7, "a = b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageFile, Encodings) {
  const QString expected = QString::fromUtf8(
      "Schlie\xc3\x9f"
      "en \xe2\x82\xac");
  // UTF-8 with and without a mark.
  EXPECT_EQ(decodeLanguageText("\xEF\xBB\xBFSchlie\xc3\x9f"
                               "en \xe2\x82\xac"),
            expected);
  EXPECT_EQ(decodeLanguageText("Schlie\xc3\x9f"
                               "en \xe2\x82\xac"),
            expected);
  // Windows-1252 when the bytes are not valid UTF-8 (0xDF is sharp s, 0x80 the euro sign).
  EXPECT_EQ(decodeLanguageText("Schlie\xdf"
                               "en \x80"),
            expected);
  // UTF-16 by its mark, either byte order.
  QByteArray le("\xFF\xFE"), be("\xFE\xFF");
  // Each QChar is one UTF-16 code unit here, so the bytes are written by hand: low byte first
  // after the FF FE mark, high byte first after FE FF.
  for (QChar c : expected) {
    le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
  }
  EXPECT_EQ(decodeLanguageText(le), expected);
  EXPECT_EQ(decodeLanguageText(be), expected);
}

TEST(LanguageFile, TemplateRoundTrip) {
  TextTable english;
  english.build();
  // Every entry of the other table is overwritten with "x" first, so each of the 5300 entries must
  // come back from the file, including the single-blank ones.
  const QByteArray file = writeLanguageText(english);
  TextTable other;
  other.build();
  for (int i = 0; i < other.size(); ++i) other.set(i, QStringLiteral("x"));
  // Passing kTextCount as the limit lets entries at 5100 and above apply. The two-argument call
  // ignores them, as the LimitIgnored case shows.
  applyLanguageText(other, decodeLanguageText(file), kTextCount);
  for (int i = 0; i < english.size(); ++i) ASSERT_EQ(other.at(i), english.at(i)) << "entry " << i;
}

TEST(LoadLanguage, FallsBackToEnglish) {
  test::TempDir dir;
  Workspace ws;
  ws.prepareFolders(dir.path());
  TextTable t;

  // A language with no file still counts as success. The name is reset to English and the table is
  // the built-in one.
  ws.Language_Name = "Missing";
  EXPECT_TRUE(Load_Language(ws, t));
  EXPECT_EQ(ws.Language_Name, "English");
  EXPECT_EQ(t.at(0), "Begin");

  // English.lng applies when the chosen language has no file.
  test::writeFile(dir.file("LANGUAGE/English.lng"), "STR0 = Start");
  ws.Language_Name = "Missing";
  EXPECT_TRUE(Load_Language(ws, t));
  EXPECT_EQ(t.at(0), "Start");

  // Switching rebuilds the table: nothing of the previous language stays behind.
  test::writeFile(dir.file("LANGUAGE/Deutsch.lng"), "STR1 = Schritt 1");
  ws.Language_Name = "Deutsch";
  EXPECT_TRUE(Load_Language(ws, t));
  EXPECT_EQ(t.at(0), "Begin");
  EXPECT_EQ(t.at(1), "Schritt 1");

  // A name that is not a plain file name never reads outside LANGUAGE.
  test::writeFile(dir.file("Evil.lng"), "STR0 = evil");
  // A name containing a path is rejected like a missing file. The fallback then applies
  // English.lng, which is why entry 0 is "Start".
  ws.Language_Name = "../Evil";
  EXPECT_TRUE(Load_Language(ws, t));
  EXPECT_EQ(t.at(0), "Start");
  EXPECT_EQ(ws.Language_Name, "English");
}

TEST(LoadLanguage, UnreadableFileIsReportedAndEnglishStays) {
  test::TempDir dir;
  Workspace ws;
  ws.prepareFolders(dir.path());
  QDir().mkpath(dir.file("LANGUAGE/Locked.lng"));  // a folder cannot be read as a file
  ws.Language_Name = "Locked";
  TextTable t;
  QString error;
  // A folder named like a language file counts as no file: English, no message.
  EXPECT_TRUE(Load_Language(ws, t, &error));
  EXPECT_EQ(ws.Language_Name, "English");

  test::writeFile(dir.file("LANGUAGE/Secret.lng"), "STR0 = Geheim");
  QFile::setPermissions(dir.file("LANGUAGE/Secret.lng"), QFileDevice::Permissions());
  QFile probe(dir.file("LANGUAGE/Secret.lng"));
  // Some accounts can read the file despite cleared permissions, so the failure path cannot be
  // tested with them.
  if (probe.open(QIODevice::ReadOnly)) GTEST_SKIP() << "running with rights that read any file";
  ws.Language_Name = "Secret";
  // An existing file that cannot be opened returns false and names the file in the error. The
  // table keeps the built-in English, because this folder has no English.lng.
  EXPECT_FALSE(Load_Language(ws, t, &error));
  EXPECT_TRUE(error.contains("Secret.lng")) << error.toStdString();
  EXPECT_EQ(t.at(0), "Begin");
}
