// Every text of every window fits its control in every shipped language, both when the program
// starts in the language and after a switch to it from English.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "common/ui/picture_button.h"
#include "datamap/ui/map_window.h"
#include "params/ui/pargen_window.h"
#include "text/language.h"
#include "text/texts.h"
#include "shell/ui/about_window.h"
#include "app/configurator_windows.h"
#include "app/main_window.h"
#include "shell/ui/options_window.h"
#include "shell/ui/project_windows.h"
#include "project/workspace.h"
#include "support/test_support.h"
#include "tables/ui/receive_window.h"
#include "tables/ui/send_window.h"
#include "tables/ui/template_window.h"
#include "tables/ui/topic_window.h"
#include "update/ui/boot_window.h"
#include "update/ui/updater_progress.h"

using namespace kv;

namespace {

// Builds a control's label from the window's object name, then the object names of the control and
// its ancestors below the window, outermost first, skipping unnamed ones. For example, a button
// "ok" in an unnamed group of window "Options" gives "Options/ok".
QString name(const QWidget* w) {
  QStringList path;
  for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
    if (!p->objectName().isEmpty()) path.prepend(p->objectName());
  return w->window()->objectName() + u'/' + path.join(u'/');
}

// What does not fit in `window`, one line each.
QStringList clippedTexts(QWidget* window) {
  QStringList out;
  // A line is added only when the need exceeds what the control has. Equal values count as
  // fitting, so a 120 px text in a 120 px label is not reported.
  auto report = [&out](const QWidget* w, const QString& text, int need, int have) {
    if (need > have) out << QStringLiteral("%1 \"%2\": needs %3 px, has %4").arg(name(w), text).arg(need).arg(have);
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // Controls hidden within this window, or not yet given any width, are skipped. Controls on a
    // tab page that is not current are therefore measured only once their page is made current.
    if (!w->isVisibleTo(window) || w->width() <= 0) continue;
    const QFontMetrics fm = w->fontMetrics();
    if (auto* l = qobject_cast<QLabel*>(w)) {
      // Labels showing a picture are skipped, as are labels with no text.
      if (l->text().isEmpty() || !l->pixmap().isNull()) continue;
      const QMargins m = l->contentsMargins();
      if (l->wordWrap()) {
        // A wrapping label is measured by height: the height it needs at its current width against
        // the height it has.
        report(l, l->text(), l->heightForWidth(l->width()), l->height());
      } else {
        report(l, l->text(), l->sizeHint().width(), l->width());
        // Nor may it run out of the panel it stands in.
        if (QWidget* parent = l->parentWidget())
          report(l, l->text(), l->x() + l->sizeHint().width() - m.right(), parent->width());
      }
    } else if (auto* pb = qobject_cast<PictureButton*>(w)) {
      // Picture buttons are measured by the plain text advance against the rectangle given to the
      // caption, not against the whole button.
      if (!pb->text().isEmpty()) report(pb, pb->text(), fm.horizontalAdvance(pb->text()), pb->captionRect().width());
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      if (b->text().isEmpty()) continue;
      // Half the style's button margin plus the frame width, taken on both sides. A margin of 6
      // and a frame of 2 give 2*(3+2) = 10 px.
      const int margins = 2 * (b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) / 2 +
                               b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b));
      const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
      // The '&' marking a shortcut is not drawn, so it is removed before measuring. An icon adds
      // its width plus 4 px.
      report(b, b->text(), fm.horizontalAdvance(QString(b->text()).remove(u'&')) + margins + icon, b->width());
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QToolButton*>(w)) {
      auto* b = static_cast<QAbstractButton*>(w);
      if (!b->text().isEmpty()) report(b, b->text(), b->sizeHint().width(), b->width());
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      // Editable combo boxes are skipped; only the fixed items of the others are measured.
      if (c->isEditable()) continue;
      for (int i = 0; i < c->count(); ++i) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        // Each item is measured as if it were the shown text. The style adds its frame and arrow
        // around a box one text line high and as wide as the item, so a box too narrow for any
        // single item is reported.
        const QSize need = c->style()->sizeFromContents(QStyle::CT_ComboBox, &opt,
                                                        QSize(fm.horizontalAdvance(c->itemText(i)), fm.height()), c);
        report(c, c->itemText(i), need.width(), c->width());
      }
    } else if (auto* t = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < t->count(); ++i)
        report(t, t->tabText(i), fm.horizontalAdvance(t->tabText(i)) + 8, t->tabRect(i).width());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      // The title plus 16 px is measured against the width of the whole box.
      if (!g->title().isEmpty()) report(g, g->title(), fm.horizontalAdvance(g->title()) + 16, g->width());
    } else if (auto* v = qobject_cast<QTableView*>(w)) {
      QHeaderView* h = v->horizontalHeader();
      if (h->isHidden()) continue;
      // The header margin is counted on both sides of each section's text.
      const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
      for (int s = 0; s < h->count(); ++s) {
        if (h->isSectionHidden(s)) continue;
        // The header text comes from the model and is measured in the header's own font, not the
        // table's.
        const QString text = v->model()->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
        report(v, text, QFontMetrics(h->font()).horizontalAdvance(text) + margin, h->sectionSize(s));
      }
    }
  }
  return out;
}

// One run: the language under test, and whether the windows were first built in English.
struct Case {
  const char* language;
  bool switched;  // started in English, then switched
};

class TextFit : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // Makes a program folder in the temporary directory. It holds a LANGUAGE folder with the three
    // language files copied from the source tree, a settings file naming the project Demo and the
    // start language, and the Demo project folder.
    QDir().mkpath(dir.file(QStringLiteral("LANGUAGE")));
    for (const char* l : {"English", "Italiano", "Deutsch"}) {
      const QString file = QStringLiteral("/%1.lng").arg(QLatin1String(l));
      QFile::copy(QStringLiteral(KOLVANE_SOURCE_DIR "/lang") + file, dir.file(QStringLiteral("LANGUAGE")) + file);
    }
    // A switch case names English in the settings, so the windows are built in English first.
    const QString start = GetParam().switched ? QStringLiteral("English") : QLatin1String(GetParam().language);
    test::writeFile(dir.file(QStringLiteral("Kolvane.xml")),
                    QStringLiteral("<Conf_Settings><lastproj><projectname>Demo</projectname></lastproj>"
                                   "<lastlang><language>%1</language></lastlang></Conf_Settings>")
                        .arg(start)
                        .toUtf8());
    QDir().mkpath(dir.file(QStringLiteral("PROJECTS/Demo")));
  }
  // Rebuilds the text table after each case, since the case may have loaded another language into
  // it.
  void TearDown() override { Build_Text_Table(); }

  Workspace workspace_;  // the test's own workspace
  test::TempDir dir;
  test::ScopedMessages msgs;
};

TEST_P(TextFit, EveryVisibleTextFitsItsControl) {
  // Builds the main window and every other window from the settings written in SetUp, in the start
  // language.
  ConfiguratorWindows windows(workspace_, textTable(), msgs.messages, dir.path());
  TFKolvanoFirmWare& main = windows.mainWindow();
  windows.createOtherWindows();
  const TFKolvanoFirmWare::Windows& w = main.windows();
  const QList<QDialog*> dialogs{w.parGen, w.newProject,    w.openConf, w.about, w.options, w.topics,
                                w.boot,   w.topicTemplate, w.receive,  w.send,  w.dataMap};
  if (GetParam().switched) {
    // Every window has been shown once in English: what was measured then must not stay.
    main.show();
    // Each dialog is shown once and hidden, so its English layout exists before the switch.
    for (QDialog* d : dialogs) {
      d->show();
      QCoreApplication::processEvents();
      d->hide();
    }
    // As the options window switches: a new language file, then every window's texts again.
    workspace_.Language_Name = QLatin1String(GetParam().language);
    // A language file that fails to load ends the case here, before any window is measured.
    ASSERT_TRUE(Load_Language(workspace_, textTable()));
    main.Change_Language();
  }
  // Both paths must end with the workspace naming the language under test.
  ASSERT_EQ(workspace_.Language_Name, QLatin1String(GetParam().language));

  QStringList clipped;
  main.show();
  QCoreApplication::processEvents();
  clipped << clippedTexts(&main);
  for (QDialog* d : dialogs) {
    d->show();
    QCoreApplication::processEvents();
    clipped << clippedTexts(d);
    // The options window's second page, and the topic window's second table.
    if (auto* tabs = d->findChild<QTabWidget*>()) {
      // Page 0 was measured above. Each later page is made current and the whole dialog is
      // measured again, then page 0 is restored.
      for (int i = 1; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        clipped << clippedTexts(d);
      }
      tabs->setCurrentIndex(0);
    }
    d->hide();
  }
  // The progress window is built over the boot window and measured while it is running.
  UpdaterProgress progress(textTable(), w.boot);
  progress.begin();
  QCoreApplication::processEvents();
  clipped << clippedTexts(&progress);
  progress.end();
  // A control outside the tabs is measured once per page, so its line can repeat; duplicates are
  // dropped.
  clipped.removeDuplicates();
  EXPECT_TRUE(clipped.isEmpty()) << clipped.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFit,
                         ::testing::Values(Case{"English", false}, Case{"Italiano", false}, Case{"Deutsch", false},
                                           Case{"Italiano", true}, Case{"Deutsch", true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.language) + (info.param.switched ? "AfterSwitch" : "AtStart");
                         });

}  // namespace
