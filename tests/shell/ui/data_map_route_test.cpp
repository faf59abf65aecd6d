// The main window's "Data Map" button and the way from a segment of the map to its table row.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "datamap/ui/map_window.h"
#include "text/texts.h"
#include "app/configurator_windows.h"
#include "app/main_window.h"
#include "project/workspace.h"
#include "support/test_support.h"
#include "tables/ui/receive_window.h"
#include "tables/ui/send_window.h"
#include "tables/ui/table_grid.h"
#include "tables/ui/topic_window.h"

using namespace kv;

namespace {

// Sets up a scratch program folder whose settings make the project Demo active. Demo has an empty
// publish list, five subscribe topics and two J1939 receive frames, so its data map should show
// the seven segments checked in the test.
class DataMapRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString project = dir.file(QStringLiteral("PROJECTS/Demo"));
    QDir().mkpath(project);
    test::writeFile(dir.file(QStringLiteral("Kolvane.xml")),
                    "<Conf_Settings><lastproj><projectname>Demo</projectname></lastproj></Conf_Settings>");
    test::writeFile(project + "/ParGen.xml", "<Par_Gen><NTP_Poll_Time>60</NTP_Poll_Time></Par_Gen>");
    QByteArray sub;
    // Row i gets Topic "s<i>" and Position i; for example, i = 4 writes Topic="s4" and
    // Position="4".
    for (int i = 0; i < 5; ++i)
      sub += "<row Topic=\"s" + QByteArray::number(i) +
             "\" Retained=\"N\" QoS=\"0\" DataType=\"Int\" Dimension=\"1\" "
             "Position=\"" +
             QByteArray::number(i) + "\" Mnemonic=\"\"/>";
    test::writeFile(project + "/MQTT_Set_Topic.xml",
                    "<MQTT_Set_Topic><MQTT_Publish/><MQTT_Subscribe>" + sub + "</MQTT_Subscribe></MQTT_Set_Topic>");
    test::writeFile(project + "/J1939_Rec_Frames.xml",
                    "<Receive_J1939><row DP=\"0\" PGN=\"61444\" SA=\"0\" Mnemonic=\"\"/>"
                    "<row DP=\"0\" PGN=\"61445\" SA=\"0\" Mnemonic=\"\"/></Receive_J1939>");
  }
  // Calls Build_Text_Table after each test, once the windows that used textTable() are gone.
  void TearDown() override { Build_Text_Table(); }
  Workspace workspace_;  // the test's own workspace
  test::TempDir dir;
  test::ScopedMessages msgs;
};

TEST_F(DataMapRoute, TheButtonShowsTheMapAndASegmentOpensItsRow) {
  ConfiguratorWindows windows(workspace_, textTable(), msgs.messages, dir.path());
  TFKolvanoFirmWare& main = windows.mainWindow();
  windows.createOtherWindows();
  const TFKolvanoFirmWare::Windows& w = main.windows();
  ASSERT_TRUE(main.Btn_Data_Map->isEnabled());

  // Each table window is shown as it would be, and what it shows at its first paint noted.
  QList<QDialog*> opened;
  QString tab;
  int row = 0;
  // Replaces the modal loop. Each dialog is recorded and Rejected is returned at once. A table
  // window is shown and events are processed before it is hidden, so its tab and current row are
  // read as they stand at its first paint.
  main.execModal = [&](QDialog* d) {
    opened << d;
    if (dynamic_cast<TableWindow*>(d)) {
      d->show();
      QCoreApplication::processEvents();
      if (auto* topics = dynamic_cast<TFMQTT_Set_Topic*>(d)) {
        tab = topics->PC_Topic->tabText(topics->PC_Topic->currentIndex());
        // Tab index 0 holds the publish grid, and any other index holds the subscribe grid.
        row = (topics->PC_Topic->currentIndex() == 0 ? topics->ACG_Pub : topics->ACG_Sub)->currentRow();
      } else if (auto* frames = dynamic_cast<FrameWindow*>(d)) {
        row = frames->sga->currentRow();
      }
      d->hide();
    }
    return int(QDialog::Rejected);
  };
  QTest::mouseClick(main.Btn_Data_Map, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], w.dataMap);
  // The seven segments are the five subscribe rows plus the two receive rows; the empty publish
  // list adds none.
  EXPECT_EQ(w.dataMap->Map->drawing().map().segments.size(), 7u);

  // A subscribe segment must open the topics window on the tab titled T(734), with row 4 current.
  emit w.dataMap->openRow(MapLane::Subscribe, 4);
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[1], w.topics);
  EXPECT_EQ(tab, T(734));
  EXPECT_EQ(row, 4);

  // A receive segment must open the receive window with the given row current.
  emit w.dataMap->openRow(MapLane::Receive, 2);
  ASSERT_EQ(opened.size(), 3);
  EXPECT_EQ(opened[2], w.receive);
  EXPECT_EQ(row, 2);

  // Without an active project the button is off.
  workspace_.Project_Name.clear();
  workspace_.Project_Path.clear();
  main.Set_Lang();
  EXPECT_FALSE(main.Btn_Data_Map->isEnabled());
}

}  // namespace
