/*
 * Drives TFParGen, the parameter editing window, through its controls with QTest. The fixture
 * builds the window over a temporary project and routes every message box through
 * ScriptedMessages, whose answers list supplies Yes/No replies and whose shown list records each
 * box's kind and text. The tests cover OK's checks and save flow (the file missing, changed on
 * disk, unreadable or unwritable), the row and panel layout as flags and the connection type
 * change, keyboard behaviour (full stop along address chains, input limits), masked secrets, wheel
 * scrolling and the copying of certificate files. Layout is checked against inputTop, panelHeight
 * and kRowStep from parlayout.
 */
#include "params/ui/pargen_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "params/ui/collapsible_panel.h"
#include "text/texts.h"
#include "project/workspace.h"
#include "support/test_support.h"

using namespace kv;
using namespace kv::parlayout;

namespace {

class ParGenWindow : public testing::Test {
 protected:
  void SetUp() override {
    // The text table is built before the window so its captions and lists come from it. Tests that
    // change entries rebuild it afterwards.
    Build_Text_Table();
    project = dir.file(QStringLiteral("Demo"));
    QDir().mkpath(project);
    workspace_.Project_Name = QStringLiteral("Demo");
    workspace_.Project_Path = project;
    workspace_.ParGen_File = project + QStringLiteral("/ParGen.xml");
    // The window is built once per test. Tests may change workspace_ fields before calling open().
    w = std::make_unique<TFParGen>(workspace_, textTable(), msgs.messages);
  }
  void TearDown() override { w.reset(); }

  QString file() const { return workspace_.ParGen_File; }
  // control(key) returns the key's widget. The cast gives null when the widget is of another kind.
  QLineEdit* edit(int key) const { return qobject_cast<QLineEdit*>(w->control(key)); }
  QCheckBox* check(int key) const { return qobject_cast<QCheckBox*>(w->control(key)); }
  QComboBox* combo(int key) const { return qobject_cast<QComboBox*>(w->control(key)); }
  template <class T = QWidget>
  T* find(const char* name) const {
    // Looks the child up by object name. A missing name fails the test but still returns null, so
    // callers must not rely on the result.
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(c) << name;
    return c;
  }
  // Shown inside its panel (the window itself may be hidden), and the panel expanded.
  bool shows(const char* name) const {
    QWidget* c = find(name);
    // isHidden checks the row itself, and isVisibleTo on its parent checks that the panel body is
    // shown relative to the window. This works even while the window is not on screen.
    return c && !c->isHidden() && c->parentWidget()->isVisibleTo(w.get());
  }
  // y() is relative to the panel body, which is the frame inputTop(n) gives row positions in.
  int top(const char* name) const { return find(name)->y(); }
  CollapsiblePanel* panel(ParPanel p) const { return w->panel(p); }
  void open() {
    w->show();
    // An ASSERT inside a helper only returns from the helper, so a test continues after a failed
    // exposure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  }
  void clickOK() { QTest::mouseClick(w->Btn_OK, Qt::LeftButton); }

  test::TempDir dir;
  test::ScopedMessages msgs;
  QString project;
  Workspace workspace_;  // the test's own workspace
  std::unique_ptr<TFParGen> w;
};

// Values that differ from every default and pass the checks, with texts that the input limits
// would not let a user type (they come from the file and must survive).
ParamSet fullSet() {
  ParamSet p;
  for (int i = 0; i < kParamCount; ++i) {
    const ParamDef& d = paramDef(i);
    switch (d.form) {
      case ParamForm::Flag:
      case ParamForm::IntegerFlag: p.setFlag(i, true); break;
      case ParamForm::ListIndex:
      case ParamForm::ListText: p.setIndex(i, int(d.items.size()) - 1); break;
      case ParamForm::Octet: p.setText(i, QString::number(i + 100)); break;
      case ParamForm::Number: p.setText(i, QString::number(1000 + i)); break;
      case ParamForm::Text: p.setText(i, QStringLiteral("text %1 <&> é").arg(i)); break;
    }
  }
  // Overrides the number the loop would give for this key.
  p.setText(pk::J1939_Device_ID, QStringLiteral("200"));
  // Forty characters, where typing stops at 31.
  p.setText(pk::Eth_Conn_Device_Name, QString(40, u'h'));  // longer than the field takes
  p.setText(pk::GSM_GPRS_PIN, QStringLiteral("12ab"));     // not digits only
  // CRLF line breaks must survive the single-line field unchanged.
  p.setText(pk::TLS_Client_Auth_Key, QStringLiteral("-----BEGIN KEY-----\r\nAAAA\r\n-----END KEY-----"));
  return p;
}

}  // namespace

TEST_F(ParGenWindow, NewProjectStopsAtThePollTimeThenSavesAndCloses) {
  open();
  // With no file, the window shows the defaults.
  EXPECT_EQ(w->values(), ParamSet());
  clickOK();
  // The empty default poll time fails the checks, so OK shows one message, keeps the window open
  // and writes nothing.
  EXPECT_EQ(msgs.messages.texts(), QStringList{T(618)});
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(QFile::exists(file()));

  // Any poll time that passes the checks lets OK through.
  edit(pk::NTP_Poll_Time)->setText(QStringLiteral("0"));
  clickOK();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->result(), QDialog::Accepted);
  ParamSet expected;
  expected.setText(pk::NTP_Poll_Time, QStringLiteral("0"));
  // The file is the defaults with the one changed value, byte for byte as serializeParGen writes
  // them.
  EXPECT_EQ(test::readFile(file()), serializeParGen(expected));
}

TEST_F(ParGenWindow, EveryValueSurvivesOpenAndOkByteForByte) {
  const ParamSet p = fullSet();
  QString error;
  // The file holds every key changed, including texts the controls would not accept when typed.
  ASSERT_TRUE(writeParGen(file(), p, &error));
  const QByteArray before = test::readFile(file());
  open();
  // Every value reaches its control unchanged, whether over-long or with letters in a PIN.
  for (int i = 0; i < kParamCount; ++i) EXPECT_EQ(w->values().text(i), p.text(i)) << paramDef(i).key;
  clickOK();
  // The certificate fields hold texts that are no files of the Certificates folder: OK warns
  // and saves when the user says so.
  ASSERT_EQ(msgs.messages.shown.size(), 1);
  EXPECT_EQ(msgs.messages.shown[0].kind, ScriptedMessages::Kind::Question);
  EXPECT_TRUE(msgs.messages.last().contains("is not a file of the Certificates folder"))
      << msgs.messages.last().toStdString();
  // The saved file is byte-identical, so the controls give back exactly what they were loaded
  // with.
  EXPECT_EQ(test::readFile(file()), before);
}

TEST_F(ParGenWindow, ReopeningDiscardsACancelledEdit) {
  open();
  edit(pk::MQTT_Server_URL)->setText(QStringLiteral("broker"));
  // Cancel writes nothing, and the next opening reloads from the file rather than keeping the
  // edit.
  QTest::mouseClick(w->Btn_Cancel, Qt::LeftButton);
  EXPECT_FALSE(QFile::exists(file()));
  open();
  EXPECT_EQ(edit(pk::MQTT_Server_URL)->text(), "");
}

// A file that cannot be read shows the defaults with the reason, never the values of an earlier
// (cancelled) edit, and OK replaces it only when the user says so.
TEST_F(ParGenWindow, FileThatIsNotWellFormedShowsTheDefaultsAndIsReplacedOnlyWhenAsked) {
  open();
  edit(pk::MQTT_Server_URL)->setText(QStringLiteral("cancelled"));
  QTest::mouseClick(w->Btn_Cancel, Qt::LeftButton);
  // The third line opens a second Par_Gen instead of closing the first, so the file is not well
  // formed.
  const QByteArray broken = "<Par_Gen>\n<MQTT_Server_URL>x</MQTT_Server_URL>\n<Par_Gen>";
  test::writeFile(file(), broken);
  open();
  ASSERT_EQ(msgs.messages.shown.size(), 1);
  EXPECT_EQ(msgs.messages.shown[0].kind, ScriptedMessages::Kind::Error);
  EXPECT_TRUE(msgs.messages.last().contains("line")) << msgs.messages.last().toStdString();
  // Defaults are shown, not the text of the cancelled edit.
  EXPECT_EQ(w->values(), ParamSet());

  edit(pk::NTP_Poll_Time)->setText(QStringLiteral("0"));  // the default fails the checks
  // Answering No to the replace question keeps the unreadable file and the window open.
  msgs.messages.answers = {false};
  clickOK();
  EXPECT_TRUE(msgs.messages.last().contains("could not be read when this window opened"));
  EXPECT_EQ(test::readFile(file()), broken);
  EXPECT_TRUE(w->isVisible());

  // Answering Yes replaces it with the window's values.
  msgs.messages.answers = {true};
  clickOK();
  ParamSet expected;
  expected.setText(pk::NTP_Poll_Time, QStringLiteral("0"));
  EXPECT_EQ(test::readFile(file()), serializeParGen(expected));
}

TEST_F(ParGenWindow, AFileChangedOnDiskAfterOpeningIsOverwrittenOnlyWhenTheUserSaysSo) {
  ParamSet mine;
  mine.setText(pk::NTP_Poll_Time, QStringLiteral("0"));
  // A null error pointer is accepted by writeParGen.
  ASSERT_TRUE(writeParGen(file(), mine, nullptr));
  open();
  const QByteArray theirs = "<Par_Gen><NTP_Poll_Time>5</NTP_Poll_Time></Par_Gen>";
  // The file changes on disk after the window has loaded it.
  test::writeFile(file(), theirs);
  msgs.messages.answers = {false};
  clickOK();
  // The question names the file with native separators, and the window stays open after No.
  EXPECT_EQ(msgs.messages.texts(), QStringList{T(1109).arg(QDir::toNativeSeparators(file()))});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(test::readFile(file()), theirs);

  // Clears the recorded messages so the next round starts from an empty record.
  msgs.messages.clear();
  msgs.messages.answers = {true};
  clickOK();
  EXPECT_FALSE(w->isVisible());
  // Yes writes the values the window loaded, not the ones now on disk.
  EXPECT_EQ(test::readFile(file()), serializeParGen(mine));
}

TEST_F(ParGenWindow, SaveFailureIsReportedAndTheWindowStaysOpen) {
  // The path is changed before open(), to a folder that does not exist.
  workspace_.ParGen_File = project + QStringLiteral("/missing/ParGen.xml");
  open();
  edit(pk::NTP_Poll_Time)->setText(QStringLiteral("0"));
  clickOK();
  // The save failure gives exactly one message, since the poll time already passes the checks.
  EXPECT_EQ(msgs.messages.shown.size(), 1);
  EXPECT_TRUE(w->isVisible());
}

TEST_F(ParGenWindow, ChecksReadTheControlsAsTheyAre) {
  open();
  edit(pk::NTP_Poll_Time)->setText(QStringLiteral("0"));
  // A dotted address pasted into one part is not split.
  edit(pk::Ethernet_IP1)->setText(QStringLiteral("192.168.0.1"));
  clickOK();
  EXPECT_EQ(msgs.messages.last(), T(576));
  // Restores a valid part so the next check is reached.
  edit(pk::Ethernet_IP1)->setText(QStringLiteral("192"));
  // Access point values are tested even on a cable-only device with the Wi-Fi panel disabled.
  edit(pk::WiFi_IP2)->setText(QStringLiteral("x"));
  clickOK();
  EXPECT_EQ(msgs.messages.last(), T(5188));
  EXPECT_FALSE(panel(ParPanel::WiFi2)->isEnabled());
  // With DNS off, letters in the DNS fields are written as typed.
  edit(pk::WiFi_IP2)->setText(QStringLiteral("168"));
  // DNS is off by default, so letters in its parts pass the checks and are written as typed.
  edit(pk::Eth_Conn_Primary_DNS1)->setText(QStringLiteral("abc"));
  clickOK();
  ASSERT_TRUE(QFile::exists(file()));
  EXPECT_TRUE(test::readFile(file()).contains("<Eth_Conn_Primary_DNS1>abc</Eth_Conn_Primary_DNS1>"));
}

TEST_F(ParGenWindow, PanelsStackInOrderWithHeadingsMadeOnce) {
  open();
  const char* headings[] = {"1. Select Device",
                            "2. Ethernet Connection",
                            "3. J1939",
                            "4. MQTT",
                            "5. Ethernet",
                            "6. TLS (Transport Layer Security)",
                            "7. NTP (Network Time Protocol)",
                            "8. Wi-Fi",
                            "9. GSM / GPRS / LTE"};
  // Panels stack with no gaps: each one starts where the one above ends.
  int y = 0;
  for (int i = 0; i < kParPanelCount; ++i) {
    CollapsiblePanel* p = panel(ParPanel(i));
    EXPECT_EQ(p->header()->text(), headings[i]);
    EXPECT_EQ(p->y(), y) << i;
    y += p->height();
  }
  EXPECT_EQ(w->width(), 460);
  // The width is fixed at 460, so resizing only changes the height.
  w->resize(600, 500);
  EXPECT_EQ(w->width(), 460);
  // A language change renews captions and lists, not the headings.
  textTable().set(4251, QStringLiteral("Nom"));
  textTable().set(4247, QStringLiteral("Choix"));
  textTable().set(5104, QStringLiteral("Client"));
  combo(pk::WiFi_Type)->setCurrentIndex(1);
  w->Set_Lang();
  bool captionRenewed = false;
  for (QLabel* l : panel(ParPanel::Ethernet_Connection)->findChildren<QLabel*>()) captionRenewed |= l->text() == "Nom";
  EXPECT_TRUE(captionRenewed);
  EXPECT_EQ(panel(ParPanel::Select_Device)->header()->text(), "1. Select Device");
  // Rebuilding the list resets the Wi-Fi type choice to the first item, and the new text shows in
  // item 1.
  EXPECT_EQ(combo(pk::WiFi_Type)->currentIndex(), 0);
  EXPECT_EQ(combo(pk::WiFi_Type)->itemText(1), "Client");
  // The channel list keeps its 12 items.
  EXPECT_EQ(combo(pk::WiFi_Channel)->count(), 12);
  // Rebuilds the text table, undoing the changed entries.
  Build_Text_Table();
}

TEST_F(ParGenWindow, EveryControlHasAHint) {
  for (int i = 0; i < kParamCount; ++i) {
    // WiFi_Type is skipped because its hint is a blank, which trimmed() would read as empty.
    if (paramDef(i).key == std::string_view("WiFi_Type")) continue;  // its hint is a blank
    // The window is checked without open(), so the hints are set when it is built.
    EXPECT_FALSE(w->control(i)->toolTip().trimmed().isEmpty()) << paramDef(i).control;
  }
  EXPECT_EQ(w->windowTitle(), "Set Communication");
  EXPECT_EQ(w->L_SW_Desc->text(), "Set Communication Setting");
}

TEST_F(ParGenWindow, MqttRowsMoveWithWillAndConnectionFlags) {
  open();
  const int step = kRowStep;
  const int plainHeight = panel(ParPanel::MQTT)->height();
  EXPECT_FALSE(shows("E_MQTT_Will_TopicName"));
  // Row n's top is inputTop(n). With the will flag off, the connection box is on row 6 and the
  // password on row 8.
  EXPECT_EQ(top("CB_MQTT_PublishTopicConnection"), inputTop(6));
  EXPECT_EQ(top("E_MQTT_Password"), inputTop(8));
  // Nine rows, then the two rows of the broker test.
  EXPECT_EQ(plainHeight, panelHeight(9 + 2, CollapsiblePanel::kHeaderHeight));
  // These rows are not shown in this layout, whatever the flags.
  for (const char* hidden : {"E_MQTT_ASync_Send_Time", "E_MQTT_TopicDALIAns", "CB_MQTT_Enable_ReProgram",
                             "E_MQTT_Reprogram_Topic", "E_MQTT_Reproram_Value"})
    EXPECT_FALSE(shows(hidden)) << hidden;

  // The will flag adds four rows. The connection box moves from row 6 to row 10, and the panel
  // grows by 4 * kRowStep.
  check(pk::MQTT_WillFlag)->click();
  EXPECT_TRUE(shows("CB_MQTT_Will_QoS"));
  EXPECT_EQ(top("E_MQTT_Will_TopicName"), inputTop(6));
  EXPECT_EQ(top("CB_MQTT_PublishTopicConnection"), inputTop(10));
  EXPECT_EQ(panel(ParPanel::MQTT)->height(), plainHeight + 4 * step);
  // The panels below follow.
  EXPECT_EQ(panel(ParPanel::Ethernet)->y(), panel(ParPanel::MQTT)->y() + plainHeight + 4 * step);

  check(pk::MQTT_PublishTopicConnection)->click();
  // The connection flag adds three rows. With the will rows shown the password moves to row 15,
  // and with them hidden to 11, so the two groups add up independently.
  EXPECT_EQ(top("CB_MQTT_Connection_Retained"), inputTop(13));
  EXPECT_EQ(top("E_MQTT_Password"), inputTop(15));
  check(pk::MQTT_WillFlag)->click();
  EXPECT_EQ(top("E_MQTT_Password"), inputTop(11));
}

TEST_F(ParGenWindow, ConnectionTypeCollapsesAndDisablesWiFiAndMobilePanels) {
  open();
  CollapsiblePanel* wifi = panel(ParPanel::WiFi2);
  CollapsiblePanel* gsm = panel(ParPanel::GSM_GPRS);
  QCheckBox* dhcpWiFi = check(pk::Eth_Conn_DHCP_WiFi);
  // The DHCP Wi-Fi box is checked once, to show that disabling it never clears it.
  dhcpWiFi->setChecked(true);
  struct Case {
    int position;
    bool wifi, gsm, dhcpWiFiEnabled;
  };
  // Position 1 enables and expands Wi-Fi only, 0 disables both, and 2 enables mobile data only.
  // Ending on 1 shows that re-enabling also re-expands.
  for (Case c : {Case{1, true, false, true}, Case{0, false, false, false}, Case{2, false, true, false},
                 Case{1, true, false, true}}) {
    combo(pk::Select_Device)->setCurrentIndex(c.position);
    EXPECT_EQ(wifi->isEnabled(), c.wifi) << c.position;
    EXPECT_EQ(wifi->isExpanded(), c.wifi) << c.position;
    // A collapsed panel is exactly its header's height.
    EXPECT_EQ(wifi->height(), c.wifi ? wifi->expandedHeight() : CollapsiblePanel::kHeaderHeight);
    EXPECT_EQ(gsm->isEnabled(), c.gsm) << c.position;
    EXPECT_EQ(gsm->isExpanded(), c.gsm) << c.position;
    EXPECT_EQ(dhcpWiFi->isEnabled(), c.dhcpWiFiEnabled) << c.position;
    EXPECT_TRUE(dhcpWiFi->isChecked());
  }
  // A disabled panel cannot be expanded; an enabled one collapses on a header click and keeps
  // that state over the next opening.
  combo(pk::Select_Device)->setCurrentIndex(0);
  // The mobile panel is disabled at position 0, so a header click leaves it collapsed.
  QTest::mouseClick(gsm->header(), Qt::LeftButton);
  EXPECT_FALSE(gsm->isExpanded());
  // NTP stays enabled, so a click collapses it, and the state survives a hide and a new opening.
  QTest::mouseClick(panel(ParPanel::NTP)->header(), Qt::LeftButton);
  EXPECT_FALSE(panel(ParPanel::NTP)->isExpanded());
  w->hide();
  open();
  EXPECT_FALSE(panel(ParPanel::NTP)->isExpanded());
  EXPECT_EQ(panel(ParPanel::NTP)->height(), CollapsiblePanel::kHeaderHeight);
}

TEST_F(ParGenWindow, WiFiRowsByModeSecurityAndDhcp) {
  open();
  // Position 1 enables the Wi-Fi panel so its rows are laid out.
  combo(pk::Select_Device)->setCurrentIndex(1);
  EXPECT_FALSE(shows("E_WiFi2_Password"));
  EXPECT_EQ(top("CB_WiFi2_En_DHCP"), inputTop(6));
  // Choosing a secured type inserts the password at row 6 and pushes the rows below it down by
  // one.
  combo(pk::WiFi_Secure_Type)->setCurrentIndex(1);  // WPA
  EXPECT_EQ(top("E_WiFi2_Password"), inputTop(6));
  EXPECT_EQ(top("CB_WiFi2_En_DHCP"), inputTop(7));
  EXPECT_EQ(top("CB_WiFi2_Channel"), inputTop(9));
  // Enabling DHCP adds three rows: the lease time lands on row 10, the channel moves from 9 to 12,
  // and the panel holds 13 rows.
  check(pk::WiFi_EN_DHCP)->click();
  EXPECT_EQ(top("E_WiFi2_Lease_Time"), inputTop(10));
  EXPECT_EQ(top("CB_WiFi2_Channel"), inputTop(12));
  EXPECT_EQ(panel(ParPanel::WiFi2)->height(), panelHeight(13, CollapsiblePanel::kHeaderHeight));
  // Access point keeps its address enabled whatever the Wi-Fi DHCP box says.
  check(pk::Eth_Conn_DHCP_WiFi)->click();
  EXPECT_TRUE(edit(pk::WiFi_IP1)->isEnabled());

  // In station mode the access point rows go away, the password moves up to row 5, and the address
  // fields follow the DHCP Wi-Fi box.
  combo(pk::WiFi_Type)->setCurrentIndex(1);  // Station
  for (const char* gone : {"CB_WiFi2_Secure_Type", "CB_WiFi2_En_DHCP", "E_WiFi2_DHCP_First_IP1", "E_WiFi2_Lease_Time",
                           "CB_WiFi2_Max_Client", "CB_WiFi2_Channel", "E_WiFi2_IP2_IP1", "L_WiFi2_IP1", "L_WiFi2_IP2"})
    EXPECT_FALSE(shows(gone)) << gone;
  EXPECT_EQ(top("E_WiFi2_Password"), inputTop(5));
  EXPECT_FALSE(edit(pk::WiFi_IP1)->isEnabled());
  EXPECT_FALSE(check(pk::WiFi_EN_Gateway)->isEnabled());
  // Toggling the DHCP Wi-Fi box back enables the station's address parts again.
  check(pk::Eth_Conn_DHCP_WiFi)->click();
  EXPECT_TRUE(edit(pk::WiFi_GAT4)->isEnabled());
  EXPECT_EQ(panel(ParPanel::WiFi2)->height(), panelHeight(6, CollapsiblePanel::kHeaderHeight));
}

TEST_F(ParGenWindow, CableDhcpTlsAndSecondSimRows) {
  open();
  // Cable DHCP disables every fixed address part and the gateway flag.
  check(pk::Eth_Conn_DHCP_Cable)->click();
  for (int key : {pk::Ethernet_IP1, pk::Ethernet_SM4, pk::Ethernet_GAT2, pk::Ethernet_EN_GAT})
    EXPECT_FALSE(w->control(key)->isEnabled()) << paramDef(key).control;

  // With TLS off the panel holds only its enable row.
  EXPECT_EQ(panel(ParPanel::TLS)->height(), panelHeight(1, CollapsiblePanel::kHeaderHeight));
  check(pk::TLS_Enable)->click();
  check(pk::TLS_En_Client_Auth)->click();
  EXPECT_FALSE(shows("E_TLS_Server_Cert"));
  EXPECT_EQ(top("E_TLS_CA_Cert"), inputTop(3));
  EXPECT_EQ(top("E_TLS_Client_Cert_Key_Pass"), inputTop(6));
  // Server authentication inserts its field and button on row 2 and pushes the key password from
  // row 6 to 7.
  check(pk::TLS_En_Server_Auth)->click();
  EXPECT_EQ(top("E_TLS_Server_Cert"), inputTop(2));
  EXPECT_EQ(top("Btn_TLS_Server_Cert"), inputTop(2));
  EXPECT_EQ(top("E_TLS_Client_Cert_Key_Pass"), inputTop(7));

  // Position 2 enables the mobile panel. Its main SIM row appears only once a second SIM is
  // enabled.
  combo(pk::Select_Device)->setCurrentIndex(2);
  EXPECT_FALSE(shows("CB_GSM_GPRS_Main_SIM"));
  EXPECT_EQ(panel(ParPanel::GSM_GPRS)->height(), panelHeight(6, CollapsiblePanel::kHeaderHeight));
  check(pk::GSM_GPRS_ENABLE_SECOND_SIM)->click();
  EXPECT_EQ(top("CB_GSM_GPRS_Main_SIM"), inputTop(11));
}

TEST_F(ParGenWindow, OutOfRangeListIndexChoosesNothingAndWritesMinusOne) {
  // Both indices are past their lists. The poll time of 1 lets OK pass the checks.
  test::writeFile(file(),
                  "<Par_Gen><Select_Device>5</Select_Device><WiFi_Type>7</WiFi_Type>"
                  "<NTP_Poll_Time>1</NTP_Poll_Time></Par_Gen>");
  open();
  EXPECT_EQ(combo(pk::Select_Device)->currentIndex(), -1);
  // An index choosing nothing is laid out like the last connection type, and like the station
  // Wi-Fi mode.
  EXPECT_TRUE(panel(ParPanel::GSM_GPRS)->isExpanded());  // laid out as mobile data
  EXPECT_FALSE(shows("CB_WiFi2_Secure_Type"));           // and Wi-Fi as a station
  clickOK();
  const QByteArray out = test::readFile(file());
  // OK writes what the combos show, -1, not the numbers from the file.
  EXPECT_TRUE(out.contains("<Select_Device>-1</Select_Device>"));
  EXPECT_TRUE(out.contains("<WiFi_Type>-1</WiFi_Type>"));
}

TEST_F(ParGenWindow, FullStopMovesAlongTheAddressChains) {
  open();
  // The window must be active for setFocus and key clicks to reach the fields.
  QApplication::setActiveWindow(w.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  // The Wi-Fi connection and Wi-Fi DHCP make the Wi-Fi address fields able to take the focus.
  combo(pk::Select_Device)->setCurrentIndex(1);
  check(pk::WiFi_EN_DHCP)->setChecked(true);
  struct Case {
    int from;
    int to;
  };  // to == from: the focus stays
  // A full stop in an address's fourth part moves to the next address in its chain. In the last
  // field of a chain the focus stays, as for Ethernet_GAT4.
  const Case cases[] = {
      {pk::Ethernet_IP4, pk::Ethernet_SM1},
      {pk::Ethernet_SM4, pk::Ethernet_GAT1},
      {pk::Ethernet_GAT4, pk::Ethernet_GAT4},
      {pk::Eth_Conn_Primary_DNS2, pk::Eth_Conn_Primary_DNS3},
      {pk::Eth_Conn_Primary_DNS4, pk::Eth_Conn_Secondary_DNS1},
      {pk::Eth_Conn_Secondary_DNS4, pk::Eth_Conn_Secondary_DNS4},
      {pk::WiFi_IP4, pk::WiFi_SM1},
      {pk::WiFi_SM4, pk::WiFi_GAT1},
      {pk::WiFi_GAT4, pk::WiFi_GAT4},
      {pk::WiFi_DHCP_First_IP4, pk::WiFi_DHCP_SM1},
      {pk::WiFi_DHCP_SM4, pk::WiFi_DHCP_SM4},
  };
  for (Case c : cases) {
    QLineEdit* from = edit(c.from);
    from->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), from) << paramDef(c.from).control;
    const QString before = from->text();
    QTest::keyClick(from, '.');
    // The full stop is never typed into the field.
    EXPECT_EQ(from->text(), before) << paramDef(c.from).control;
    EXPECT_EQ(QApplication::focusWidget(), w->control(c.to)) << paramDef(c.from).control;
  }
  // A next field that cannot take the focus (its panel collapsed and disabled): the focus stays
  // and the full stop is still dropped.
  edit(pk::Ethernet_IP1)->setFocus();
  // Position 0 disables the Wi-Fi panel. The key goes straight to WiFi_IP4, whose next field
  // cannot take the focus.
  combo(pk::Select_Device)->setCurrentIndex(0);
  QTest::keyClick(edit(pk::WiFi_IP4), '.');
  EXPECT_EQ(QApplication::focusWidget(), edit(pk::Ethernet_IP1));
  // The default last part of the Wi-Fi address is left untouched.
  EXPECT_EQ(edit(pk::WiFi_IP4)->text(), "100");
  // Other keys reach the field, and a full stop in a field outside the chains is typed.
  QLineEdit* id = edit(pk::J1939_Device_ID);
  id->clear();
  // J1939_Device_ID is in no chain, so letters and the full stop are typed.
  QTest::keyClicks(id, "1a.");
  EXPECT_EQ(id->text(), "1a.");
  QLineEdit* part = edit(pk::Ethernet_IP1);
  part->clear();
  // An address part takes letters, and only the full stop is handled.
  QTest::keyClicks(part, "1x.");
  EXPECT_EQ(part->text(), "1x");
}

TEST_F(ParGenWindow, InputLimitsStopTypingButKeepFileValues) {
  open();
  struct Case {
    int key;
    QString typed;
    QString expected;
  };
  // Limits: the device name takes 31 characters, a PIN takes digits only and at most 8, and the
  // user name, mobile password and SSID take 32, the Wi-Fi password 64. The client ID has no
  // limit, so 300 characters stay.
  const Case cases[] = {
      {pk::Eth_Conn_Device_Name, QString(40, u'n'), QString(31, u'n')},
      {pk::GSM_GPRS_PIN, QStringLiteral("12a34567890"), QStringLiteral("12345678")},
      {pk::GSM_GPRS_PIN_2, QStringLiteral("9-9"), QStringLiteral("99")},
      {pk::GSM_GPRS_USERNAME, QString(40, u'u'), QString(32, u'u')},
      {pk::GSM_GPRS_PASSWORD_2, QString(40, u'p'), QString(32, u'p')},
      {pk::WiFi_SSID, QString(40, u's'), QString(32, u's')},
      {pk::WiFi_PWD, QString(70, u'w'), QString(64, u'w')},
      {pk::MQTT_Client_ID, QString(300, u'c'), QString(300, u'c')},
  };
  for (const Case& c : cases) {
    // (the field's panel must be open for it to take keys)
    combo(pk::Select_Device)->setCurrentIndex(paramDef(c.key).key[0] == 'W' ? 1 : 2);
    QLineEdit* e = edit(c.key);
    e->clear();
    QTest::keyClicks(e, c.typed);
    EXPECT_EQ(e->text(), c.expected) << paramDef(c.key).control;
  }
  // A paste is cut to the limit; a paste with a letter into a PIN is refused.
  combo(pk::Select_Device)->setCurrentIndex(2);
  edit(pk::GSM_GPRS_USERNAME)->clear();
  // insert stands for a paste: it is cut to the 32-character limit.
  edit(pk::GSM_GPRS_USERNAME)->insert(QString(50, u'q'));
  EXPECT_EQ(edit(pk::GSM_GPRS_USERNAME)->text(), QString(32, u'q'));
  edit(pk::GSM_GPRS_PIN)->setText(QStringLiteral("12"));
  // A pasted text with a letter is refused whole, not filtered down to "1234".
  edit(pk::GSM_GPRS_PIN)->insert(QStringLiteral("3x4"));
  EXPECT_EQ(edit(pk::GSM_GPRS_PIN)->text(), "12");
  // A longer text from the file stays whole and can be shortened, not lengthened.
  QLineEdit* name = edit(pk::Eth_Conn_Device_Name);
  ParamSet fromFile;
  fromFile.setText(pk::Eth_Conn_Device_Name, QString(40, u'f'));
  // setValues loads 40 characters past the 31 limit. Typing at the end is refused, while Backspace
  // shortens the text.
  w->setValues(fromFile);
  EXPECT_EQ(name->text().size(), 40);
  name->end(false);
  QTest::keyClick(name, 'x');
  EXPECT_EQ(name->text().size(), 40);
  QTest::keyClick(name, Qt::Key_Backspace);
  EXPECT_EQ(name->text().size(), 39);
}

TEST_F(ParGenWindow, SecretsAreMaskedAndShownWhileTheButtonIsHeld) {
  // Runs without open(): each secret field starts masked, and its Btn_Show_ button named after the
  // field unmasks it only between pressed and released.
  for (int key : {pk::MQTT_Password, pk::WiFi_PWD, pk::GSM_GPRS_PIN, pk::GSM_GPRS_PIN_2, pk::GSM_GPRS_PASSWORD,
                  pk::GSM_GPRS_PASSWORD_2, pk::TLS_Client_Auth_Key_Password}) {
    QLineEdit* e = edit(key);
    EXPECT_EQ(e->echoMode(), QLineEdit::Password) << paramDef(key).control;
    auto* show = w->findChild<QToolButton*>(QStringLiteral("Btn_Show_") + e->objectName());
    ASSERT_TRUE(show) << paramDef(key).control;
    emit show->pressed();
    EXPECT_EQ(e->echoMode(), QLineEdit::Normal);
    emit show->released();
    EXPECT_EQ(e->echoMode(), QLineEdit::Password);
  }
  // The user name is no secret and is shown in clear.
  EXPECT_EQ(edit(pk::MQTT_Username)->echoMode(), QLineEdit::Normal);
}

TEST_F(ParGenWindow, WheelScrollsThePanelsOnlyInsideTheGroup) {
  open();
  QScrollBar* bar = w->CPG->verticalScrollBar();
  // Precondition: the panels are taller than the scroll area, so it can scroll.
  ASSERT_GT(bar->maximum(), 0);
  QComboBox* baud = combo(pk::J1939_BAUDRATE);
  const int chosen = baud->currentIndex();
  const auto wheel = [](QWidget* target, int delta) {
    // A delta of -120 is one notch down. The event is sent straight to the target widget.
    QWheelEvent e(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
  };
  wheel(baud, -120);
  // A wheel over the baud rate combo scrolls the area by wheelScrollLines steps, capped at the
  // maximum, and leaves the choice unchanged.
  EXPECT_EQ(bar->value(), std::min(bar->maximum(), QApplication::wheelScrollLines() * bar->singleStep()));
  EXPECT_EQ(baud->currentIndex(), chosen);
  const int scrolled = bar->value();
  wheel(w->P_Title, -120);
  wheel(w->P_Buttons, -120);
  // The title and button areas lie outside the scroll area, so wheels there do not move it.
  EXPECT_EQ(bar->value(), scrolled);
  wheel(w->CPG->viewport(), 120);
  // One notch up over the viewport from the first notch's position returns to the top.
  EXPECT_EQ(bar->value(), 0);
}

namespace {

// Pairs a certificate button's object name with the key of the field it fills.
struct CertCase {
  const char* button;
  int key;
};

}  // namespace

TEST_F(ParGenWindow, CertificateButtonsCopyIntoTheProjectAndFillTheirField) {
  open();
  const QString certs = project + QStringLiteral("/Certificates");
  const QString source = dir.file(QStringLiteral("outside/ca.pem"));
  test::writeFile(source, "NEW");
  QString askedIn;
  QString answer;
  // Replaces the file dialog: records the folder it was asked to open in and returns the scripted
  // answer, where an empty answer stands for a cancel.
  w->chooseCertificateFile = [&](const QString& folder) {
    askedIn = folder;
    return answer;
  };

  // Cancelling the dialog still leaves the folder, and changes nothing.
  answer.clear();
  edit(pk::TLS_Client_CA_Certificate)->setText(QStringLiteral("before"));
  QTest::mouseClick(find<QToolButton>("Btn_TLS_CA_Cert"), Qt::LeftButton);
  // The Certificates folder is created even when the choice is cancelled, and the field is left as
  // it was.
  EXPECT_TRUE(QDir(certs).exists());
  EXPECT_EQ(askedIn, certs);
  EXPECT_EQ(edit(pk::TLS_Client_CA_Certificate)->text(), "before");

  // Each button copies and fills its own field.
  answer = source;
  for (CertCase c : {CertCase{"Btn_TLS_Server_Cert", pk::TLS_Server_Auth_Certificate},
                     CertCase{"Btn_TLS_CA_Cert", pk::TLS_Client_CA_Certificate},
                     CertCase{"Btn_TLS_Client_Cert", pk::TLS_Client_Auth_Certificate},
                     CertCase{"Btn_TLS_Client_Cert_Key", pk::TLS_Client_Auth_Key}}) {
    // Removing the earlier copy means no button meets an existing file and asks a question.
    QFile::remove(certs + "/ca.pem");
    edit(c.key)->setText(QStringLiteral("old"));
    QTest::mouseClick(find<QToolButton>(c.button), Qt::LeftButton);
    // The field gets the bare file name, not the path.
    EXPECT_EQ(edit(c.key)->text(), "ca.pem") << c.button;
    EXPECT_EQ(test::readFile(certs + "/ca.pem"), "NEW");
  }
  EXPECT_TRUE(msgs.messages.shown.isEmpty());

  // A file of that name already there: No keeps both the file and the field, Yes replaces.
  test::writeFile(certs + "/ca.pem", "OLD");
  edit(pk::TLS_Client_Auth_Key)->setText(QStringLiteral("old"));
  // The existing file is kept when the overwrite question is answered No.
  msgs.messages.answers = {false};
  QTest::mouseClick(find<QToolButton>("Btn_TLS_Client_Cert_Key"), Qt::LeftButton);
  EXPECT_EQ(msgs.messages.last(), "This file is already present in Certificates folder. Do you want to overwrite?");
  EXPECT_EQ(test::readFile(certs + "/ca.pem"), "OLD");
  EXPECT_EQ(edit(pk::TLS_Client_Auth_Key)->text(), "old");
  msgs.messages.answers = {true};
  QTest::mouseClick(find<QToolButton>("Btn_TLS_Client_Cert_Key"), Qt::LeftButton);
  EXPECT_EQ(test::readFile(certs + "/ca.pem"), "NEW");
  EXPECT_EQ(edit(pk::TLS_Client_Auth_Key)->text(), "ca.pem");

  // A file picked inside the folder is taken as it is: no question, no copy.
  msgs.messages.clear();
  test::writeFile(certs + "/own.key", "KEY");
  // A file already in the Certificates folder is used by name, with no copy and no question.
  answer = certs + "/own.key";
  QTest::mouseClick(find<QToolButton>("Btn_TLS_Server_Cert"), Qt::LeftButton);
  EXPECT_TRUE(msgs.messages.shown.isEmpty());
  EXPECT_EQ(edit(pk::TLS_Server_Auth_Certificate)->text(), "own.key");
  EXPECT_EQ(test::readFile(certs + "/own.key"), "KEY");

  // A chosen file that does not exist does nothing.
  answer = dir.file(QStringLiteral("gone.pem"));
  QTest::mouseClick(find<QToolButton>("Btn_TLS_Server_Cert"), Qt::LeftButton);
  EXPECT_EQ(edit(pk::TLS_Server_Auth_Certificate)->text(), "own.key");
}

TEST_F(ParGenWindow, CertificateCopyThatFailsIsReportedAndTheFieldKeepsItsValue) {
  open();
  const QString certs = project + QStringLiteral("/Certificates");
  // A folder stands where the copy must go, so the copy fails.
  QDir().mkpath(certs + "/client.pem");  // a folder where the copy must go
  const QString source = dir.file(QStringLiteral("client.pem"));
  test::writeFile(source, "PEM");
  w->chooseCertificateFile = [&](const QString&) { return source; };
  edit(pk::TLS_Client_Auth_Certificate)->setText(QStringLiteral("kept"));
  // A Yes is scripted for any question asked before the copy.
  msgs.messages.answers = {true};
  QTest::mouseClick(find<QToolButton>("Btn_TLS_Client_Cert"), Qt::LeftButton);
  ASSERT_FALSE(msgs.messages.shown.isEmpty());
  EXPECT_EQ(msgs.messages.shown.last().kind, ScriptedMessages::Kind::Error);
  // The failed copy is reported as an error, and the field keeps its old text.
  EXPECT_EQ(edit(pk::TLS_Client_Auth_Certificate)->text(), "kept");
}
