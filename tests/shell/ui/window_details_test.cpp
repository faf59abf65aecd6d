// Details users met in the windows: each caption is exactly its text, the send window's columns fit
// its first size, a long project name stays inside its frame, the hover colour follows the mouse,
// and an empty project list says what to do.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

#include "common/ui/picture_button.h"
#include "common/ui/tab_pages.h"
#include "common/ui/qt_messages.h"
#include "params/ui/pargen_window.h"
#include "text/build_info.h"
#include "text/texts.h"
#include "shell/ui/about_window.h"
#include "app/configurator_windows.h"
#include "app/main_window.h"
#include "shell/ui/options_window.h"
#include "shell/ui/project_windows.h"
#include "project/workspace.h"
#include "support/test_support.h"
#include "tables/layouts.h"
#include "tables/ui/receive_window.h"
#include "tables/ui/send_window.h"
#include "tables/ui/table_grid.h"
#include "tables/ui/template_window.h"
#include "tables/ui/topic_window.h"
#include "update/ui/boot_window.h"

using namespace kv;

namespace {

class WindowDetails : public ::testing::Test {
 protected:
  void TearDown() override {
    setMessageService(nullptr);
    Build_Text_Table();
  }
  Workspace workspace_;  // the test's own workspace
  test::TempDir dir;
};

TEST_F(WindowDetails, EachCaptionIsExactlyItsText) {
  QtMessageService boxes;
  prepareApplication(boxes, textTable());
  setMessageService(&boxes);
  // The toolkit appends an application display name to every caption: none may be set.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
  EXPECT_EQ(boxes.title, Main_Title.trimmed());

  ConfiguratorWindows windows(workspace_, textTable(), boxes, dir.path());
  windows.createOtherWindows();
  TFKolvanoFirmWare& main = windows.mainWindow();
  const TFKolvanoFirmWare::Windows& w = main.windows();
  EXPECT_EQ(main.windowTitle(), Main_Title);
  const std::pair<QWidget*, int> captions[] = {{w.newProject, 100}, {w.openConf, 200}, {w.options, 300},
                                               {w.parGen, 400},     {w.topics, 700},   {w.boot, 1002},
                                               {w.receive, 2600},   {w.send, 2700}};
  for (const auto& [window, text] : captions) EXPECT_EQ(window->windowTitle(), T(text)) << text;
}

TEST_F(WindowDetails, SendColumnsFitTheFirstSizeWithoutAScrollBar) {
  Build_Text_Table();
  Workspace ws;
  ws.Project_Path = dir.path();
  ws.Set_Files();
  TFTransmitJ1939 w(ws, textTable(), messages());
  w.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(w.size(), QSize(800, 337));
  EXPECT_FALSE(w.sga->horizontalScrollBar()->isVisible());
  QHeaderView* h = w.sga->horizontalHeader();
  EXPECT_LE(h->sectionPosition(snd::Mnemonic) + h->sectionSize(snd::Mnemonic), w.sga->viewport()->width());
  for (int c = 1; c <= snd::Mnemonic; ++c) EXPECT_GE(h->sectionSize(c), w.sga->headerTextWidth(c)) << c;
}

TEST_F(WindowDetails, ALongProjectNameStaysInsideItsFrameWithTheWholeNameAsHint) {
  const QString name = QStringLiteral("Pumping station number 12 of the northern water district, second line");
  QDir().mkpath(dir.file(QStringLiteral("PROJECTS/") + name));
  test::writeFile(
      dir.file(QStringLiteral("Kolvane.xml")),
      ("<Conf_Settings><lastproj><projectname>" + name + "</projectname></lastproj></Conf_Settings>").toUtf8());
  Workspace ws;
  TFKolvanoFirmWare main(ws, textTable(), messages(), dir.path());
  ASSERT_EQ(ws.Project_Name, name);
  const QLabel* label = main.L_Name_Conf_L2;
  EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
  EXPECT_EQ(label->toolTip(), name);
  EXPECT_LE(label->geometry().right(), main.Shape2->geometry().right());
}

TEST_F(WindowDetails, TheHoverColourEndsWhenTheMouseIsGoneEvenWithoutALeaveEvent) {
  QWidget window;
  window.resize(300, 100);
  PictureButton button(Qt::yellow, &window);
  button.setGeometry(10, 10, 170, 36);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCursor::setPos(button.mapToGlobal(QPoint(20, 18)));
  QEnterEvent enter(QPointF(20, 18), QPointF(20, 18), button.mapToGlobal(QPointF(20, 18)));
  QApplication::sendEvent(&button, &enter);
  ASSERT_TRUE(button.underMouse());
  EXPECT_TRUE(button.isHovered());
  // A modal window took the mouse away: no leave event came.
  QCursor::setPos(window.mapToGlobal(QPoint(250, 80)));
  EXPECT_TRUE(button.underMouse());
  EXPECT_FALSE(button.isHovered());
}

TEST_F(WindowDetails, AnEmptyProjectListSaysToCreateOneFirst) {
  Build_Text_Table();
  Workspace ws;
  ws.Projects_Path = dir.file(QStringLiteral("PROJECTS"));
  QDir().mkpath(ws.Projects_Path);
  TFOpenConf w(ws, textTable());
  w.show();
  EXPECT_EQ(w.ListBox1->count(), 0);
  EXPECT_TRUE(w.L_No_Projects->isVisible());
  EXPECT_EQ(w.L_No_Projects->text(), T(5015).arg(T(15)));
  w.hide();
  QDir().mkpath(ws.Projects_Path + QStringLiteral("/Plant"));
  w.show();
  EXPECT_EQ(w.ListBox1->count(), 1);
  EXPECT_FALSE(w.L_No_Projects->isVisible());
}

}  // namespace

// The tab pages' frame is drawn in bands to keep the painting on one thread: what the user sees
// must be exactly what the plain tab widget shows, around pages that cover most of the frame.
TEST(TabPages, LooksExactlyLikeThePlainTabWidget) {
  auto build = [](QTabWidget* tabs) {
    for (const char* name : {"one", "two"}) {
      auto* page = new QWidget;
      auto* box = new QVBoxLayout(page);
      box->addWidget(new QTableView);  // an opaque viewport: the frame is painted around it
      box->addWidget(new QLabel(QString::fromLatin1(name)));
      tabs->addTab(page, QString::fromLatin1(name));
    }
    tabs->resize(420, 330);
    tabs->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(tabs));
  };
  QTabWidget plain;
  look::TabPages banded;
  build(&plain);
  build(&banded);
  auto shown = [](QWidget* w) {
    w->repaint();
    return w->screen()->grabWindow(w->winId()).toImage();
  };
  const QImage expected = shown(&plain);
  ASSERT_EQ(expected.size(), QSize(420, 330));
  EXPECT_EQ(shown(&banded), expected);
  EXPECT_EQ(banded.grab().toImage(), plain.grab().toImage());
  // On a screen scaled by two the frame's lines reach past the pane: the bands must draw them too.
  auto scaled = [](QWidget* w) {
    QImage image(w->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    w->render(&image);
    return image;
  };
  EXPECT_EQ(scaled(&banded), scaled(&plain));
}
