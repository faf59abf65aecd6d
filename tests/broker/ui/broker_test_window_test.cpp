// The "Test Broker" button of the parameter window: it tests the values on screen in the
// background, shows each stage as it ends, can be cancelled, and writes nothing.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

#include "broker/ui/broker_test_panel.h"
#include "params/ui/collapsible_panel.h"
#include "params/ui/pargen_window.h"
#include "text/texts.h"
#include "project/workspace.h"
#include "support/mosquitto_broker.h"
#include "support/test_support.h"

using namespace kv;
using namespace kv::test;

namespace {

// Opens the parameter window on a project Demo whose Certificates folder holds the test CA, with a
// live broker running behind it.
class BrokerTestButton : public testing::Test {
 protected:
  void SetUp() override {
    // Builds the text table that the window and T() read.
    Build_Text_Table();
    ASSERT_TRUE(certs.ok()) << certs.error().toStdString();
    QString error;
    ASSERT_TRUE(broker.start(&error)) << error.toStdString();
    project = dir.file(QStringLiteral("Demo"));
    QDir().mkpath(project + QStringLiteral("/Certificates"));
    QFile::copy(certs.path("ca.crt"), project + QStringLiteral("/Certificates/ca.crt"));
    workspace_.Project_Name = QStringLiteral("Demo");
    workspace_.Project_Path = project;
    workspace_.ParGen_File = project + QStringLiteral("/ParGen.xml");
    // msgs collects the messages the window would show; the test checks that it stays empty.
    w = std::make_unique<TFParGen>(workspace_, textTable(), msgs.messages);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  }
  // Destroys the window in TearDown, before the fixture's broker and folders are destroyed.
  void TearDown() override { w.reset(); }
  // Returns null when the control for key is not a QLineEdit.
  QLineEdit* edit(int key) const { return qobject_cast<QLineEdit*>(w->control(key)); }
  QString result() const { return w->P_Broker_Test->L_Broker_Test_Result->text(); }
  // The test counts as finished once the panel's job is no longer running.
  bool finished() const { return !w->P_Broker_Test->job().running(); }

  TempDir dir;
  TestCertificates certs{dir.file("pki")};
  MosquittoBroker broker{certs, dir.path()};
  ScopedMessages msgs;
  QString project;
  Workspace workspace_;  // the test's own workspace
  std::unique_ptr<TFParGen> w;
};

// Fills the MQTT and TLS fields with working values for the broker's TLS listener, then presses
// the button.
TEST_F(BrokerTestButton, TestsTheValuesOnScreenAndWritesNothing) {
  edit(pk::MQTT_Server_URL)->setText(QStringLiteral("localhost"));
  edit(pk::MQTT_Server_Port)->setText(QString::number(broker.port(MosquittoBroker::Tls)));
  edit(pk::MQTT_Client_ID)->setText(QStringLiteral("window-test"));
  qobject_cast<QCheckBox*>(w->control(pk::TLS_Enable))->setChecked(true);
  qobject_cast<QCheckBox*>(w->control(pk::TLS_En_Server_Auth))->setChecked(true);
  edit(pk::TLS_Server_Auth_Certificate)->setText(QStringLiteral("ca.crt"));  // a file of the project
  // The Ethernet panel's current position, used to see it move once the result is shown.
  const int ethernetTop = w->panel(ParPanel::Ethernet)->y();

  QPushButton* button = w->findChild<QPushButton*>(QStringLiteral("Btn_Test_Broker"));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->text(), T(1900));
  QTest::mouseClick(button, Qt::LeftButton);
  // The window is not held while the test runs.
  EXPECT_EQ(button->text(), T(1902));
  // Right after the click the button shows T(1902), and the result already names the host and port
  // through T(1958).
  EXPECT_TRUE(result().contains(T(1958).arg("localhost").arg(broker.port(MosquittoBroker::Tls))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished(); }, 10000));
  EXPECT_EQ(button->text(), T(1900));
  for (const char* shown : {"Name resolution: passed", "TLS handshake: passed", "Subject: CN=localhost",
                            "MQTT connection: passed", "Publish round trip: passed", "The broker test passed."})
    EXPECT_TRUE(result().contains(QLatin1String(shown))) << shown << "\n" << result().toStdString();
  // The result display makes the MQTT panel taller; the panels below move down.
  EXPECT_GT(w->panel(ParPanel::Ethernet)->y(), ethernetTop + 100);
  // Only files directly inside the project are listed; Certificates is a folder and does not
  // count.
  EXPECT_EQ(QDir(project).entryList(QDir::Files), QStringList());
  EXPECT_TRUE(msgs.messages.texts().isEmpty());

  // Closing the window clears the result.
  w->reject();
  EXPECT_TRUE(w->P_Broker_Test->L_Broker_Test_Result->isHidden());
}

// Against a server that never answers, the test waits until the result shows T(1909) followed by
// dots, then clicks the same button again to cancel.
TEST_F(BrokerTestButton, CancelEndsTheTestAndSaysSo) {
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
  edit(pk::MQTT_Server_URL)->setText(QStringLiteral("127.0.0.1"));
  edit(pk::MQTT_Server_Port)->setText(QString::number(silent.serverPort()));
  edit(pk::MQTT_Client_ID)->setText(QStringLiteral("window-test"));
  QPushButton* button = w->P_Broker_Test->Btn_Test_Broker;
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return result().contains(T(1909) + "..."); }, 5000)) << result().toStdString();
  QTest::mouseClick(button, Qt::LeftButton);
  // The cancel takes effect at once: the job is stopped, the button shows T(1900) again, and the
  // stage line shows T(1909) with T(1916).
  EXPECT_TRUE(finished());
  EXPECT_EQ(button->text(), T(1900));
  EXPECT_TRUE(result().contains(T(1909) + ": " + T(1916))) << result().toStdString();
  EXPECT_TRUE(result().contains(T(1960)));
}

}  // namespace
