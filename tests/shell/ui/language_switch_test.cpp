// The language switch of the whole program, driven through the Options window: every window
// takes the new texts at once and nothing of the old language stays behind; the choice
// survives a restart only after OK.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "datamap/ui/map_window.h"
#include "text/texts.h"
#include "app/configurator_windows.h"
#include "app/main_window.h"
#include "shell/ui/options_window.h"
#include "project/workspace.h"
#include "support/test_support.h"

using namespace kv;

namespace {

// Every text a user reads in `w` and its children: titles, labels, captions, tabs, hints,
// grid headers and field hints. Values typed into fields and list items are data, not texts.
QStringList shownTexts(QWidget* w) {
  QStringList out;
  const auto add = [&](QString s) {
    if (s.contains(u'<')) s.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    s = s.trimmed();
    if (!s.isEmpty()) out << s;
  };
  add(w->windowTitle());
  QList<QWidget*> all = w->findChildren<QWidget*>();
  all.prepend(w);
  for (QWidget* c : all) {
    if (c->window() != w) continue;  // a window of its own (the dialogs are children of the main window)
    add(c->toolTip());
    if (auto* l = qobject_cast<QLabel*>(c)) add(l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(c)) add(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(c)) add(g->title());
    if (auto* e = qobject_cast<QLineEdit*>(c)) add(e->placeholderText());
    if (auto* t = qobject_cast<QTabBar*>(c))
      for (int i = 0; i < t->count(); ++i) add(t->tabText(i)), add(t->tabToolTip(i));
    if (auto* v = qobject_cast<QAbstractItemView*>(c); v && v->model())
      for (int i = 0; i < v->model()->columnCount(); ++i) add(v->model()->headerData(i, Qt::Horizontal).toString());
  }
  return out;
}

// The blocks of the text table that this model's windows read (the language limit aside).
bool inModelBlocks(int i) {
  const int blocks[][2] = {{0, 699},     {700, 799},   {1000, 1199}, {1300, 1319},
                           {1700, 2099}, {2600, 2799}, {4100, 4299}, {5000, 5099}};
  for (const auto& b : blocks)
    if (i >= b[0] && i <= b[1]) return true;
  return false;
}

// Texts that only the English table holds, when `translated` is in use: a window showing one
// of them did not take its texts again.
QSet<QString> englishOnly(const TextTable& translated) {
  TextTable english;
  english.build();
  QSet<QString> kept, changed;
  for (int i = 0; i < Language_Limit; ++i) {
    kept << translated.at(i).trimmed();
    if (inModelBlocks(i) && english.at(i) != translated.at(i)) changed << english.at(i).trimmed();
  }
  for (int i = 0; i < english.size(); ++i)
    if (english.at(i) == translated.at(i)) kept << english.at(i).trimmed();
  changed.subtract(kept);
  changed.remove(QString());
  return changed;
}

class LanguageSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    textTable().build();
    start();
  }
  void TearDown() override {
    app.reset();
    textTable().build();
  }
  void start() {
    app.reset();
    ws = std::make_unique<Workspace>();
    app = std::make_unique<ConfiguratorWindows>(*ws, textTable(), msgs.messages, dir.path());
    app->createOtherWindows();
    main().execModal = [this](QDialog* d) { return onModal ? onModal(d) : int(QDialog::Rejected); };
  }
  TFKolvanoFirmWare& main() { return app->mainWindow(); }
  TFSoftOptions& options() { return *main().windows().options; }

  // The windows whose texts follow a language switch, with their names for messages.
  QList<QPair<QString, QWidget*>> switchingWindows() {
    const auto& w = main().windows();
    QList<QPair<QString, QWidget*>> list{{"main", &main()}};
    const QList<QPair<QString, QWidget*>> others{
        {"new project", (QWidget*)w.newProject}, {"open project", (QWidget*)w.openConf},
        {"options", (QWidget*)w.options},        {"update", (QWidget*)w.boot},
        {"parameters", (QWidget*)w.parGen},      {"topics", (QWidget*)w.topics},
        {"receive", (QWidget*)w.receive},        {"send", (QWidget*)w.send},
        {"data map", (QWidget*)w.dataMap}};
    for (const auto& p : others)
      if (p.second) list << p;
    return list;
  }

  // Picks `language` in the Options window and answers Yes.
  void pick(const QString& language) {
    TFSoftOptions& o = options();
    o.FormShow();
    for (int page = 1; !o.SL_Languages.isEmpty(); ++page) {
      for (QLabel* l : o.L_L) {
        if (!l->isHidden() && l->text() == language) {
          msgs.messages.answers = {true};
          QTest::mouseClick(l, Qt::LeftButton);
          return;
        }
      }
      ASSERT_FALSE(o.Btn_Next->isHidden()) << "no slot for " << language.toStdString();
      o.Btn_NextClick(o.Btn_Next);
    }
    FAIL() << "no languages";
  }

  // Switches to `language` and checks that every window shows its texts, and nothing of English.
  void switchAndCheck(const QString& language) {
    QMap<QString, int> englishTextsBefore;
    TextTable english;
    english.build();
    QSet<QString> englishTexts;
    for (int i = 0; i < english.size(); ++i)
      if (inModelBlocks(i)) englishTexts << english.at(i).trimmed();
    for (const auto& [name, w] : switchingWindows())
      for (const QString& s : shownTexts(w)) englishTextsBefore[name] += englishTexts.contains(s);

    pick(language);
    const TextTable& now = textTable();
    const QSet<QString> leftovers = englishOnly(now);
    QSet<QString> translatedTexts;
    for (int i = 0; i < Language_Limit; ++i)
      if (now.at(i) != english.at(i)) translatedTexts << now.at(i).trimmed();
    for (const auto& [name, w] : switchingWindows()) {
      const QStringList texts = shownTexts(w);
      for (const QString& s : texts)
        EXPECT_FALSE(leftovers.contains(s)) << language.toStdString() << ": the " << name.toStdString()
                                            << " window still shows \"" << s.toStdString() << "\"";
      if (englishTextsBefore[name] > 0 && !translatedTexts.isEmpty()) {
        int translated = 0;
        for (const QString& s : texts) translated += translatedTexts.contains(s);
        EXPECT_GT(translated, 0) << language.toStdString() << ": the " << name.toStdString()
                                 << " window shows none of the new texts";
      }
    }
  }

  test::TempDir dir;
  test::ScopedMessages msgs;
  std::unique_ptr<Workspace> ws;
  std::unique_ptr<ConfiguratorWindows> app;
  std::function<int(QDialog*)> onModal;
};

// A language that changes every text of the table: each window must show only new texts.
QByteArray everyTextChanged() {
  TextTable t;
  t.build();
  QByteArray out;
  for (int i = 0; i < Language_Limit; ++i)
    if (t.at(i) != QLatin1String(" ")) out += QString("STR%1 = ¶[%1] %2¶\r\n").arg(i).arg(t.at(i)).toUtf8();
  return out;
}

TEST_F(LanguageSwitchTest, EveryWindowTakesTheNewTextsAndBack) {
  test::writeFile(ws->Language_Path + "/Marked.lng", everyTextChanged());
  test::writeFile(ws->Language_Path + "/English.lng", "; the built-in texts\r\n");
  switchAndCheck("Marked");
  EXPECT_TRUE(main().L_Begin->text().startsWith("[0] "));
  switchAndCheck("English");
  EXPECT_EQ(main().L_Begin->text(), "Begin");
}

TEST_F(LanguageSwitchTest, EveryShippedLanguageAndBack) {
  const QDir shipped(QStringLiteral(KOLVANE_SOURCE_DIR "/lang"));
  const QStringList files = shipped.entryList({"*.lng"}, QDir::Files);
  ASSERT_GE(files.size(), 3) << "two translations and English";
  for (const QString& f : shipped.entryList({"*.lng", "*.bmp"}, QDir::Files))
    ASSERT_TRUE(QFile::copy(shipped.filePath(f), ws->Language_Path + u'/' + f)) << f.toStdString();
  for (const QString& f : files) {
    const QString language = f.chopped(4);
    if (language == "English") continue;
    SCOPED_TRACE(language.toStdString());
    switchAndCheck(language);
    switchAndCheck("English");
  }
}

TEST_F(LanguageSwitchTest, TheChoiceSurvivesARestartOnlyAfterOk) {
  test::writeFile(ws->Language_Path + "/Marked.lng", "STR0 = Anfang\r\n");
  const auto openOptions = [&](bool ok) {
    onModal = [&, ok](QDialog* d) {
      EXPECT_EQ(d, &options());
      d->show();
      pick("Marked");
      (ok ? options().Btn_OK : options().Btn_Cancel)->click();
      return d->result();
    };
    QTest::mouseClick(main().Btn_Opz, Qt::LeftButton);
  };

  openOptions(false);
  EXPECT_EQ(main().L_Begin->text(), "Anfang");  // shown at once, even after Cancel
  main().close();                               // the program ends
  start();
  EXPECT_EQ(ws->Language_Name, "English");
  EXPECT_EQ(main().L_Begin->text(), "Begin");

  openOptions(true);
  EXPECT_TRUE(test::readFile(dir.file("Kolvane.xml")).contains("Marked"));
  main().close();
  start();
  EXPECT_EQ(ws->Language_Name, "Marked");
  EXPECT_EQ(main().L_Begin->text(), "Anfang");
}

}  // namespace
