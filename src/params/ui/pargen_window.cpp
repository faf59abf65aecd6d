/*
 * Implements the communication-parameter dialog. FormCreate builds nine collapsible panels inside
 * a scroll area and one control per value from the param_rows table, recording each control in
 * controls_ by key and each row in rows_ and rowOrder_. values() and setValues() translate between
 * those controls and a ParamSet, and loading_ silences the change handlers while values are set.
 * Move_GroupBoxs asks planLayout which rows show, in which slot and whether enabled, then sizes
 * and stacks the panels; a change to a control the layout depends on calls it again. OK tests the
 * values, asks the compiler's verdict on the serialized bytes and writes those bytes atomically.
 */
#include "params/ui/pargen_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolButton>
#include <QValidator>
#include <QWheelEvent>

#include "broker/ui/broker_test_panel.h"
#include "common/atomicfile.h"
#include "common/intreader.h"
#include "common/messages.h"
#include "common/path_guard.h"
#include "common/whole_file.h"
#include "compiler/project_check.h"
#include "params/param_checks.h"
#include "params/ui/collapsible_panel.h"
#include "text/build_info.h"
#include "text/check_words.h"
#include "text/text_ids.h"
#include "text/texts.h"
#include "project/workspace.h"

namespace kv {

using namespace parlayout;

namespace {

constexpr int kClientWidth = 460;
constexpr int kClientHeight = 700;
constexpr int kCaptionLeft = 8;
constexpr int kCaptionWidth = 176;
// Inputs start 4 pixels right of the caption column (8 + 176 = 184).
constexpr int kInputLeft = 188;
constexpr int kRightMargin = 8;
constexpr int kOctetWidth = 40;
constexpr int kOctetStep = 48;  // field plus the dot between fields
constexpr int kSmallButton = 28;
constexpr int kShowButton = 44;

// Texts of our own (hints of buttons, the certificate dialog, failure messages).
constexpr int kTextShowHint = Txt::HoldDownToShowThe;
constexpr int kTextShowButton = Txt::Show;
constexpr int kTextCertificateDialog = Txt::SelectACertificateOrKey;
constexpr int kTextCertificateFolderFailed = Txt::TheCertificatesFolderOfThe;
constexpr int kTextCertificateCopyFailed = Txt::TheFileCouldNotBe;

// The overwrite question is a fixed text of the window (it is not translated).
const QString kOverwriteQuestion =
    QStringLiteral("This file is already present in Certificates folder. Do you want to overwrite?");

// Input limit of a text field that must never cut a value read from the file: typing and pasting
// may not take the text past the limit (or put a non-digit into a digits-only field), while a
// longer text that came from the file stays whole and can still be shortened.
class LimitValidator : public QValidator {
 public:
  // While *loading is true (values set from the file) every text is taken as it is.
  LimitValidator(QLineEdit* edit, int maxLength, bool digitsOnly, const bool* loading)
      : QValidator(edit), maxLength_(maxLength), digitsOnly_(digitsOnly), loading_(loading) {
    // last_ follows every change, so validate always compares an edit with the text just before
    // it.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { last_ = t; });
  }
  State validate(QString& input, int& pos) const override {
    // Accepted as it is: any text while loading, any text that meets the rules, and any
    // shortening. A value from the file that is longer than the limit can therefore be cut down
    // character by character.
    if (*loading_ || conforms(input) || input.size() < last_.size()) return Acceptable;
    // Too long: cut what was just inserted before the cursor, as a length limit does with a
    // paste. Anything else that breaks the rule (a letter in a PIN) refuses the edit by
    // restoring the text before it (also right after a setText, when there is no undo step).
    const qsizetype allowed = maxLength_ < 0 ? input.size() : std::max<qsizetype>(maxLength_, last_.size());
    QString cut = input;
    int at = pos;
    if (cut.size() > allowed) {
      // excess never exceeds the cursor position, so only characters before the cursor are
      // removed.
      const qsizetype excess = std::min<qsizetype>(cut.size() - allowed, at);
      cut.remove(at - excess, excess);
      at -= int(excess);
    }
    if (conforms(cut)) {
      input = cut;
      pos = at;
    } else {
      // The cursor moves back by the number of characters the edit added, clamped to the old text.
      pos = int(std::clamp<qsizetype>(pos - (input.size() - last_.size()), 0, last_.size()));
      input = last_;
    }
    return Acceptable;
  }

 private:
  bool conforms(const QString& t) const {
    if (maxLength_ >= 0 && t.size() > maxLength_) return false;
    if (digitsOnly_)
      for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
  }
  int maxLength_;
  bool digitsOnly_;
  const bool* loading_;
  QString last_;
};

// A check row has no label; its caption is the check box's own text.
void setCaption(QWidget* w, const QString& text) {
  if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
  else if (auto* c = qobject_cast<QCheckBox*>(w)) c->setText(text);
}

}  // namespace

TFParGen::TFParGen(Workspace& ws, const TextTable& texts, MessageService& messages, QWidget* parent)
    : DialogFrame(parent), ws_(ws), texts_(texts), messages_(messages) {
  setObjectName(QStringLiteral("TFParGen"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  FormCreate();
}

// --- creation -------------------------------------------------------------------------------

TFParGen::Row& TFParGen::addRow(const ParamRow& row) {
  // Rows are stored under their first key (the first octet of an address). rowOrder_ keeps each
  // panel's rows in table order for Move_GroupBoxs.
  Row& r = rows_[row.key];
  r.name = paramRowName(row);
  r.captionText = row.caption;
  rowOrder_[size_t(row.panel)].push_back(row.key);
  return r;
}

QLineEdit* TFParGen::lineEdit(int key, QWidget* parent) {
  const ParamDef& d = paramDef(key);
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(d.control));
  // A validator is only attached to fields with a length limit or a digits-only rule.
  if (d.maxLength >= 0 || d.digitsOnly) e->setValidator(new LimitValidator(e, d.maxLength, d.digitsOnly, &loading_));
  connect(e, &QLineEdit::textChanged, this, [this, e] { On_Change(e); });
  // controls_ is indexed by key; values() and setValues() walk it for all 115 keys.
  controls_[size_t(key)] = e;
  return e;
}

QCheckBox* TFParGen::checkBox(int key, QWidget* parent) {
  auto* c = new QCheckBox(parent);
  c->setObjectName(QString::fromLatin1(paramDef(key).control));
  connect(c, &QCheckBox::toggled, this, [this, c] { On_Click(c); });
  controls_[size_t(key)] = c;
  return c;
}

void TFParGen::addRows(ParPanel panel) {
  for (const ParamRow& row : paramRows()) {
    if (row.panel != panel) continue;
    switch (row.kind) {
      case ParamRowKind::Text: addTextRow(row); break;
      case ParamRowKind::Secret: addSecretRow(row); break;
      case ParamRowKind::List: addListRow(row); break;
      case ParamRowKind::Check: addCheckRow(row); break;
      case ParamRowKind::Address: addAddressRow(row); break;
      case ParamRowKind::Certificate: addCertificateRow(row); break;
    }
  }
}

void TFParGen::addTextRow(const ParamRow& row) {
  Row& r = addRow(row);
  QWidget* host = panels_[size_t(row.panel)]->content();
  r.caption = new QLabel(host);
  QLineEdit* e = lineEdit(row.key, host);
  r.widgets = {e};
  r.hints = {{e, row.hint}};
}

void TFParGen::addSecretRow(const ParamRow& row) {
  addTextRow(row);
  Row& r = rows_[row.key];
  // The first widget is the line edit that addTextRow just created.
  auto* e = static_cast<QLineEdit*>(r.widgets.front());
  e->setEchoMode(QLineEdit::Password);
  auto* show = new QToolButton(e->parentWidget());
  show->setObjectName(QStringLiteral("Btn_Show_") + e->objectName());
  show->setFocusPolicy(Qt::NoFocus);
  // Shown only while the button is held down.
  connect(show, &QToolButton::pressed, e, [e] { e->setEchoMode(QLineEdit::Normal); });
  connect(show, &QToolButton::released, e, [e] { e->setEchoMode(QLineEdit::Password); });
  r.widgets.push_back(show);
  r.hints.push_back({show, kTextShowHint});
  // placeRow tells the show button from a certificate button by the "Btn_Show_" prefix of its
  // object name.
  r.kind = RowKind::Button;
}

void TFParGen::addCertificateRow(const ParamRow& row) {
  addTextRow(row);
  Row& r = rows_[row.key];
  auto* e = static_cast<QLineEdit*>(r.widgets.front());
  auto* b = new QToolButton(e->parentWidget());
  b->setObjectName(QString::fromLatin1(row.button));
  b->setText(QStringLiteral("..."));
  connect(b, &QToolButton::clicked, this, [this, b] { Btn_OnCertificate(b); });
  // Btn_OnCertificate finds the row's field through this map.
  certificateButtons_[b] = e;
  r.widgets.push_back(b);
  r.hints.push_back({b, row.hint});
  r.kind = RowKind::Button;
}

void TFParGen::addListRow(const ParamRow& row) {
  const ParamDef& d = paramDef(row.key);
  Row& r = addRow(row);
  QWidget* host = panels_[size_t(row.panel)]->content();
  r.caption = new QLabel(host);
  auto* c = new QComboBox(host);
  c->setObjectName(QString::fromLatin1(d.control));
  c->setEditable(false);
  // The three Wi-Fi lists are left empty here because fillWiFiLists fills them with translated
  // items on every Set_Lang. Other lists keep the table's English items.
  if (row.key != pk::WiFi_Type && row.key != pk::WiFi_Secure_Type && row.key != pk::WiFi_Channel)
    for (const char* item : d.items) c->addItem(QString::fromLatin1(item));
  connect(c, &QComboBox::currentIndexChanged, this, [this, c] { On_Change(c); });
  controls_[size_t(row.key)] = c;
  r.widgets = {c};
  r.hints = {{c, row.hint}};
}

void TFParGen::addCheckRow(const ParamRow& row) {
  Row& r = addRow(row);
  QCheckBox* c = checkBox(row.key, panels_[size_t(row.panel)]->content());
  r.kind = RowKind::Check;
  r.widgets = {c};
  r.hints = {{c, row.hint}};
}

void TFParGen::addAddressRow(const ParamRow& row) {
  QWidget* host = panels_[size_t(row.panel)]->content();
  Row& r = addRow(row);
  // A gateway row has no label: the check box sits in the caption column and carries the caption.
  if (row.checkKey >= 0) {
    QCheckBox* c = checkBox(row.checkKey, host);
    r.kind = RowKind::CheckAddress;
    r.widgets = {c};
    r.hints = {{c, row.checkHint}};
  } else {
    r.kind = RowKind::Address;
    r.caption = new QLabel(host);
  }
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      auto* dot = new QLabel(QStringLiteral("."), host);
      dot->setAlignment(Qt::AlignCenter);
      r.widgets.push_back(dot);
    }
    // The four octets are keys row.key to row.key + 3 with hints row.hint to row.hint + 3, so both
    // must be consecutive.
    QLineEdit* e = lineEdit(row.key + part, host);
    e->setAlignment(Qt::AlignCenter);
    // The filter catches the full stop that jumps along the address chains set up by
    // chainAddressFields.
    e->installEventFilter(this);
    r.widgets.push_back(e);
    r.hints.push_back({e, row.hint + part});
  }
}

void TFParGen::FormCreate() {
  L_SW_Code->setText(SW_Code);
  L_SW_Code->adjustSize();
  setMinimumSize(kClientWidth, 300);
  setMaximumWidth(kClientWidth);
  resize(kClientWidth, kClientHeight);
  buildPanels();
  addDeviceRows();
  addMqttRows();
  addNetworkRows();
  addWiFiRows();
  addModemRows();
  // Chains read controls_, so they are built only after every row exists.
  chainAddressFields();
  // Every rule key-by-key needs a control for each of the 115 values.
  for (int i = 0; i < kParamCount; ++i) Q_ASSERT(controls_[size_t(i)]);
  // Installed on the children that exist now, so it must follow every row and the broker test.
  filterWheelEverywhere();

  Order_TAB_Panels();
  // The Wi-Fi lists are still empty here, so setValues gives them index -1; fillWiFiLists in
  // Set_Lang then chooses item 0.
  setValues(ParamSet());
  Move_GroupBoxs();
  Set_Lang();
  connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
}

// The scrolling group and its nine collapsible panels, hidden until their rows are placed.
void TFParGen::buildPanels() {
  CPG = new QScrollArea(P_Content);
  CPG->setObjectName(QStringLiteral("CPG"));
  CPG->setFrameShape(QFrame::NoFrame);
  CPG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CPG->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The size of P_Panels is set by restack, not by the viewport.
  CPG->setWidgetResizable(false);
  CPG->verticalScrollBar()->setTracking(true);  // the group follows the thumb while dragged
  CPG->verticalScrollBar()->setSingleStep(kRowStep);
  P_Panels = new QWidget;
  P_Panels->setObjectName(QStringLiteral("P_Panels"));
  CPG->setWidget(P_Panels);

  // One ordered key list per panel, indexed like panels_.
  rowOrder_.resize(kParPanelCount);
  for (int i = 0; i < kParPanelCount; ++i) {
    auto* p = new CollapsiblePanel(QString::fromLatin1(parPanelNames()[size_t(i)]), P_Panels);
    // Order_TAB_Panels shows the panels once their headings are set.
    p->hide();
    connect(p, &CollapsiblePanel::toggledByUser, this, [this] { Move_GroupBoxs(); });
    panels_[size_t(i)] = p;
  }
}

// The steps below add the rows panel by panel from the table of param_rows.h; the order of the
// calls is the order of the keyboard focus.
void TFParGen::addDeviceRows() {
  using P = ParPanel;
  for (P panel : {P::Select_Device, P::Ethernet_Connection, P::J1939}) addRows(panel);
}

// The MQTT rows and, below them, the broker test.
void TFParGen::addMqttRows() {
  using P = ParPanel;
  addRows(P::MQTT);
  P_Broker_Test = new BrokerTestPanel(texts_, panels_[size_t(P::MQTT)]->content());
  P_Broker_Test->settingsSource = [this](BrokerSettings* out, QString* error) {
    // The test uses the values in the controls, saved or not; without an active project the path
    // is empty.
    return brokerSettingsFrom(values(), ws_.projectActive() ? ws_.Project_Path : QString(), out, error);
  };
  connect(P_Broker_Test, &BrokerTestPanel::heightChanged, this, [this] { Move_GroupBoxs(); });
  // Closing the window ends a running test; the next opening shows no old result.
  connect(this, &QDialog::finished, P_Broker_Test, &BrokerTestPanel::reset);
}

// The converter's Ethernet address, TLS with its certificates, and the time server.
void TFParGen::addNetworkRows() {
  using P = ParPanel;
  for (P panel : {P::Ethernet, P::TLS, P::NTP}) addRows(panel);
}

// The Wi-Fi rows and two captions of its address blocks.
void TFParGen::addWiFiRows() {
  using P = ParPanel;
  addRows(P::WiFi2);
  // These labels start hidden and are kept in extraLabels_ so that Set_Lang can set their texts.
  for (auto [name, text] : {std::pair{"L_WiFi2_IP1", Txt::IPAddress1}, std::pair{"L_WiFi2_IP2", Txt::IPAddress2}}) {
    auto* l = new QLabel(panels_[size_t(P::WiFi2)]->content());
    l->setObjectName(QString::fromLatin1(name));
    l->hide();
    extraLabels_.push_back({l, text});
  }
}

// The mobile modem: PIN, access point and login of each SIM.
void TFParGen::addModemRows() { addRows(ParPanel::GSM_GPRS); }

// Address chains: a full stop moves on to the next field of the chain.
void TFParGen::chainAddressFields() {
  const auto chain = [this](std::initializer_list<int> blocks) {
    std::vector<QWidget*> fields;
    for (int first : blocks)
      for (int part = 0; part < 4; ++part) fields.push_back(controls_[size_t(first + part)]);
    for (size_t i = 0; i < fields.size(); ++i)
      nextInChain_[fields[i]] = i + 1 < fields.size() ? fields[i + 1] : nullptr;
  };
  chain({pk::Ethernet_IP1, pk::Ethernet_SM1, pk::Ethernet_GAT1});
  chain({pk::Eth_Conn_Primary_DNS1, pk::Eth_Conn_Secondary_DNS1});
  chain({pk::WiFi_IP1, pk::WiFi_SM1, pk::WiFi_GAT1});
  chain({pk::WiFi_IP2_IP1, pk::WiFi_IP2_SM1, pk::WiFi_IP2_GAT1});
  chain({pk::WiFi_DHCP_First_IP1, pk::WiFi_DHCP_SM1});
}

// The mouse wheel scrolls the group wherever the pointer is inside it, also over a list.
void TFParGen::filterWheelEverywhere() {
  CPG->viewport()->installEventFilter(this);
  P_Panels->installEventFilter(this);
  // Widgets created after this call do not get the filter.
  for (QWidget* w : P_Panels->findChildren<QWidget*>()) w->installEventFilter(this);
}

void TFParGen::Order_TAB_Panels() {
  for (int i = 0; i < kParPanelCount; ++i) {
    CollapsiblePanel* p = panels_[size_t(i)];
    // The headings are made once; a later language change does not rebuild them.
    static const int headings[kParPanelCount] = {Txt::SelectDevice,
                                                 Txt::EthernetConnection,
                                                 Txt::J1939_1842,
                                                 Txt::MQTT_428,
                                                 Txt::Ethernet,
                                                 Txt::TLSTransportLayerSecurity,
                                                 Txt::NTPNetworkTimeProtocol,
                                                 Txt::WiFi,
                                                 Txt::GSMGPRSLTE_4150};
    // Panels are numbered from 1, so the fourth heading begins "4. ".
    p->setHeading(QStringLiteral("%1. %2").arg(i + 1).arg(texts_.at(headings[i])));
    p->show();
  }
  // Stacks the panels now that they are shown.
  restack();
}

// --- layout ---------------------------------------------------------------------------------

int TFParGen::panelWidth() const { return kClientWidth - CPG->verticalScrollBar()->sizeHint().width(); }

void TFParGen::restack() {
  const int w = panelWidth();
  int top = 0;
  for (CollapsiblePanel* p : panels_) {
    // A collapsed panel takes only its header's height; each panel starts where the previous one
    // ends.
    p->setGeometry(0, top, w, p->isExpanded() ? p->expandedHeight() : CollapsiblePanel::kHeaderHeight);
    top += p->height();
  }
  // The total height of the stack sets the range of the scroll bar.
  P_Panels->resize(w, top);
}

void TFParGen::placeRow(Row& r, int slot, bool enabled) {
  const int itop = inputTop(slot);
  // With a 16-pixel scroll bar: 460 - 16 = 444, and 444 - 188 - 8 = 248.
  const int inputWidth = panelWidth() - kInputLeft - kRightMargin;
  if (r.caption) {
    r.caption->setGeometry(kCaptionLeft, captionTop(slot), kCaptionWidth, 16);
    r.caption->setEnabled(enabled);
  }
  for (QWidget* w : r.widgets) w->setEnabled(enabled);
  switch (r.kind) {
    case RowKind::Single: r.widgets[0]->setGeometry(kInputLeft, itop, inputWidth, kInputHeight); break;
    case RowKind::Button: {
      const bool show = r.widgets[1]->objectName().startsWith(QLatin1String("Btn_Show_"));
      // The show button grows with its caption in the user's language.
      const int bw = show ? std::max(kShowButton, r.widgets[1]->sizeHint().width()) : kSmallButton;
      r.widgets[0]->setGeometry(kInputLeft, itop, inputWidth - bw - 4, kInputHeight);
      r.widgets[1]->setGeometry(kInputLeft + inputWidth - bw, itop, bw, kInputHeight);
      break;
    }
    case RowKind::Check:
      r.widgets[0]->setGeometry(kCaptionLeft, itop, kInputLeft + inputWidth - kCaptionLeft, kInputHeight);
      break;
    case RowKind::Address:
    case RowKind::CheckAddress: {
      size_t k = 0;
      // The gateway check box fills the caption column: 188 - 8 - 4 = 176 pixels.
      if (r.kind == RowKind::CheckAddress)
        r.widgets[k++]->setGeometry(kCaptionLeft, itop, kInputLeft - kCaptionLeft - 4, kInputHeight);
      // field . field . field . field
      for (int part = 0; k < r.widgets.size(); ++k) {
        QWidget* w = r.widgets[k];
        // Octet fields start at 188, 236, 284 and 332; each is 40 wide.
        const int x = kInputLeft + part * kOctetStep;
        if (qobject_cast<QLabel*>(w)) {
          // The dot fills the 8-pixel gap before the next field, for example 228 to 236.
          w->setGeometry(x - (kOctetStep - kOctetWidth), itop, kOctetStep - kOctetWidth, kInputHeight);
        } else {
          w->setGeometry(x, itop, kOctetWidth, kInputHeight);
          ++part;
        }
      }
      break;
    }
  }
}

void TFParGen::Move_GroupBoxs() {
  // The plan follows the current controls, including edits that have not been saved.
  const auto plan = planLayout(LayoutInputs::from(values()));
  for (int i = 0; i < kParPanelCount; ++i) {
    const PanelPlan& pp = plan[size_t(i)];
    CollapsiblePanel* panel = panels_[size_t(i)];
    for (int key : rowOrder_[size_t(i)]) {
      Row& r = rows_[key];
      const RowPlace* place = pp.find(key);
      if (r.caption) r.caption->setVisible(place);
      for (QWidget* w : r.widgets) w->setVisible(place);
      // A row the plan omits stays hidden and keeps its old geometry.
      if (!place) continue;
      placeRow(r, place->slot, place->enabled);
    }
    // The height follows the number of planned rows, not the number of rows the panel owns.
    int height = panelHeight(int(pp.rows.size()), CollapsiblePanel::kHeaderHeight);
    if (ParPanel(i) == ParPanel::MQTT) {  // the broker test follows the last row
      P_Broker_Test->move(0, inputTop(int(pp.rows.size())));
      // The broker test adds its own height, plus the spacing a row would take below it.
      height += P_Broker_Test->arrange(panelWidth()) + kRowStep - kInputHeight;
    }
    panel->setExpandedHeight(height);
    panel->setEnabled(pp.enabled);
    // When the plan leaves the state open, the user's own collapse or expand stays.
    if (pp.expanded) panel->setExpanded(*pp.expanded);
  }
  restack();
}

void TFParGen::On_Change(QObject* sender) {
  // setValues and fillWiFiLists set loading_, so filling controls does not relay out once per
  // control.
  if (loading_) return;
  // Only these three lists change which rows show.
  if (sender == controls_[pk::Select_Device] || sender == controls_[pk::WiFi_Type] ||
      sender == controls_[pk::WiFi_Secure_Type])
    Move_GroupBoxs();
}

void TFParGen::On_Click(QObject* sender) {
  if (loading_) return;
  // The check boxes whose state changes which rows show or which are enabled.
  static constexpr int movers[] = {
      pk::MQTT_WillFlag,      pk::MQTT_PublishTopicConnection, pk::MQTT_Enable_Reprogram, pk::TLS_Enable,
      pk::TLS_En_Server_Auth, pk::TLS_En_Client_Auth,          pk::Eth_Conn_DHCP_Cable,   pk::Eth_Conn_DHCP_WiFi,
      pk::WiFi_EN_DHCP,       pk::GSM_GPRS_ENABLE_SECOND_SIM};
  for (int key : movers)
    if (sender == controls_[size_t(key)]) return Move_GroupBoxs();
}

// --- values ---------------------------------------------------------------------------------

ParamSet TFParGen::values() const {
  ParamSet p;
  for (int i = 0; i < kParamCount; ++i) {
    QWidget* w = controls_[size_t(i)];
    // The kind of control decides how its value is read.
    if (auto* c = qobject_cast<QCheckBox*>(w)) p.setFlag(i, c->isChecked());
    else if (auto* b = qobject_cast<QComboBox*>(w)) p.setIndex(i, b->currentIndex());
    else p.setText(i, static_cast<QLineEdit*>(w)->text());
  }
  return p;
}

void TFParGen::setValues(const ParamSet& p) {
  loading_ = true;
  for (int i = 0; i < kParamCount; ++i) {
    QWidget* w = controls_[size_t(i)];
    if (auto* c = qobject_cast<QCheckBox*>(w)) c->setChecked(p.flag(i));
    else if (auto* b = qobject_cast<QComboBox*>(w)) b->setCurrentIndex(p.index(i) < b->count() ? p.index(i) : -1);
    else static_cast<QLineEdit*>(w)->setText(p.text(i));
  }
  loading_ = false;
}

void TFParGen::FormShow() {
  ParamSet p;
  QString error;
  // The stamp is taken before reading, so a change made after this read is caught on OK.
  stamp_ = FileStamp::of(ws_.ParGen_File);
  loadFailed_ = !readParGen(ws_.ParGen_File, p, &error);
  // A file that cannot be read shows the defaults, never what an earlier (perhaps cancelled) edit
  // left in the controls; OK then asks before the file is replaced.
  if (loadFailed_) p = ParamSet();
  setValues(p);
  Move_GroupBoxs();
  if (loadFailed_) messages_.error(error);
}

void TFParGen::showEvent(QShowEvent* e) {
  DialogFrame::showEvent(e);
  // Only a show started by the program reloads the file; a show from the window system, such as
  // restoring a minimised window, keeps the edits.
  if (!e->spontaneous()) FormShow();
}

void TFParGen::resizeEvent(QResizeEvent* e) {
  DialogFrame::resizeEvent(e);
  // CPG may not exist yet when the first resize arrives.
  if (CPG) CPG->setGeometry(P_Content->rect());
}

// --- OK -------------------------------------------------------------------------------------

bool TFParGen::Controllo_Dati() {
  const ParamSet p = values();
  // checkParameters reports one failure, which is the one shown in the message.
  const auto failure = checkParameters(p);
  if (!failure) return true;
  messages_.error(wordFailure(texts_, *failure));
  // A value the file cannot hold: its field.
  if (failure->textIndex == Txt::TheFieldHoldsAControl && failure->column >= 0) {
    focusField(control(failure->column));
    return false;
  }
  // The field the message names: the first applicable test with that message whose value fails.
  for (const ParamRangeCheck& c : applicableParameterChecks(p)) {
    // A non-number reads as -1, which counts as outside the range of any test whose minimum is 0
    // or more.
    const qint64 v = readIntOr(p.text(c.key), -1);
    if (c.textIndex != failure->textIndex || (v >= c.min && v <= c.max)) continue;
    focusField(control(c.key));
    break;
  }
  return false;
}

void TFParGen::focusField(QWidget* field) {
  // A hidden row's field is disabled or invisible and is not focused.
  if (!field || !field->isEnabled()) return;
  for (CollapsiblePanel* panel : panels_)
    if (panel && panel->isAncestorOf(field) && !panel->isExpanded()) {
      panel->setExpanded(true);
      restack();
    }
  CPG->ensureWidgetVisible(field);
  field->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

void TFParGen::Btn_OKClick() {
  if (!Controllo_Dati()) return;
  if (!ws_.projectActive()) {
    messages_.error(texts_.at(Txt::ErrorProjectNotValid));
    return;
  }
  // What the compiler makes of the values: its refusals stop here, its warnings are asked about.
  const QByteArray bytes = serializeParGen(values());
  // The verdict judges exactly the bytes written below.
  const FileVerdict verdict = verdictWith(ws_.projectFiles(), ProjectFileKind::ParGen, bytes, texts_);
  if (!verdict.error.isEmpty()) {
    messages_.error(verdict.error);
    return;
  }
  if (!verdict.warnings.empty() && !messages_.question(warningsQuestion(texts_, verdict.warnings))) return;
  // The file exists but could not be read when the window opened, so replacing it is asked about
  // first.
  if (loadFailed_ && QFileInfo::exists(ws_.ParGen_File) &&
      !messages_.question(texts_.at(Txt::CouldNotBeReadWhen).arg(QDir::toNativeSeparators(ws_.ParGen_File))))
    return;
  // Someone else changed the file since the window read it: asked before it is overwritten.
  if (stamp_.changedOnDisk(ws_.ParGen_File) &&
      !messages_.question(texts_.at(Txt::WasChangedOnDiskAfter).arg(QDir::toNativeSeparators(ws_.ParGen_File))))
    return;
  QString error;
  // Writes the same bytes the verdict judged, through writeFileAtomic.
  if (!writeFileAtomic(ws_.ParGen_File, bytes, &error)) {
    messages_.error(error);
    return;
  }
  // Cleared so that the next OK in this session does not ask again.
  loadFailed_ = false;
  accept();
}

// --- keys and wheel -------------------------------------------------------------------------

bool TFParGen::KeyPress(QWidget* field) {
  auto it = nextInChain_.find(field);
  if (it == nextInChain_.end()) return false;
  QWidget* next = it->second;
  // A hidden or disabled next field is skipped, and the focus stays where it is.
  if (next && next->isVisible() && next->isEnabled()) next->setFocus(Qt::TabFocusReason);
  return true;  // the full stop itself never reaches a field
}

void TFParGen::FormMouseWheel(int angleDelta) {
  const int lines = QApplication::wheelScrollLines();
  QScrollBar* bar = CPG->verticalScrollBar();
  // Each of the system's wheel lines moves the scroll bar one single step of kRowStep.
  for (int i = 0; i < lines; ++i)
    bar->triggerAction(angleDelta > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Only a typed "." in a chained field is swallowed; any other key goes on.
    if (k->text() == QLatin1String(".") && KeyPress(qobject_cast<QWidget*>(watched))) return true;
  } else if (event->type() == QEvent::Wheel) {
    // The wheel is consumed on every filtered widget, so a list never changes its item when
    // scrolled over.
    FormMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
    event->accept();
    return true;
  }
  return DialogFrame::eventFilter(watched, event);
}

// --- certificates ---------------------------------------------------------------------------

void TFParGen::Btn_OnCertificate(QToolButton* button) {
  // The button is always in the map, because only buttons made in addCertificateRow connect here.
  QLineEdit* field = certificateButtons_.at(button);
  if (!ws_.projectActive()) {
    messages_.error(texts_.at(Txt::ErrorProjectNotValid));
    return;
  }
  const QString folder = ws_.Project_Path + QStringLiteral("/Certificates");
  // Refuses a Certificates folder that links outside the project.
  if (const QString outside = linkOutsideMessage(folder, ws_.Project_Path); !outside.isEmpty()) {
    messages_.error(outside);
    return;
  }
  if (!QDir().mkpath(folder)) {
    messages_.error(texts_.at(kTextCertificateFolderFailed) + QStringLiteral("\n") + QDir::toNativeSeparators(folder));
    return;
  }
  // When the hook chooseCertificateFile is set, it replaces the file dialog.
  const QString chosen = chooseCertificateFile ? chooseCertificateFile(folder)
                                               : QFileDialog::getOpenFileName(this, texts_.at(kTextCertificateDialog),
                                                                              folder, QStringLiteral("Any Files (*)"));
  // A cancelled dialog or a chosen folder changes nothing.
  if (chosen.isEmpty() || !QFileInfo(chosen).isFile()) return;
  const QString name = QFileInfo(chosen).fileName();
  const QString target = folder + QLatin1Char('/') + name;
  const QFileInfo targetInfo(target);
  // Picked from the folder itself: taken as it is, nothing to copy.
  const bool sameFile = targetInfo.exists() && !targetInfo.isSymLink() &&
                        QFileInfo(chosen).canonicalFilePath().compare(targetInfo.canonicalFilePath(), kPathCase) == 0;
  if (!sameFile) {
    // The copy replaces a link of that name; it never writes through it.
    if ((targetInfo.exists() || targetInfo.isSymLink()) && !messages_.question(kOverwriteQuestion)) return;
    const WholeFile source = readWholeFile(chosen);
    QString error;
    // A failed read and a failed write both end in the same message.
    if (!source) error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(chosen), source.reason);
    else writeFileAtomic(target, source.bytes, &error);
    if (!error.isEmpty()) {
      messages_.error(texts_.at(kTextCertificateCopyFailed) + QStringLiteral("\n") + error);
      return;
    }
  }
  // The field holds only the file name, relative to Certificates.
  field->setText(name);
}

// --- texts ----------------------------------------------------------------------------------

void TFParGen::fillWiFiLists() {
  // Filled under loading_ so that On_Change stays silent, then restored, so a fill during
  // setValues does not end loading early.
  const auto fill = [this](int key, int first, int count) {
    auto* c = static_cast<QComboBox*>(controls_[size_t(key)]);
    const bool was = loading_;
    loading_ = true;
    c->clear();
    for (int i = 0; i < count; ++i) c->addItem(texts_.at(first + i));
    // After a refill, item 0 is chosen.
    c->setCurrentIndex(0);
    loading_ = was;
  };
  // The counts match kWiFiType (2), kSecureType (4) and kChannel (12), and each list's text ids
  // must be consecutive from the first one.
  fill(pk::WiFi_Type, Txt::AccessPoint, 2);
  fill(pk::WiFi_Secure_Type, Txt::Unsecured, 4);
  fill(pk::WiFi_Channel, Txt::AutoSearch, 12);
}

void TFParGen::Set_Lang() {
  setWindowTitle(texts_.at(Txt::SetCommunication_400));
  L_SW_Desc->setText(texts_.at(Txt::SetCommunicationSetting));
  L_SW_Desc->adjustSize();
  Btn_OK->setText(texts_.at(Txt::OK_402));
  Btn_OK->setToolTip(texts_.at(Txt::ConfirmAndSaveTheCurrent));
  Btn_Cancel->setText(texts_.at(Txt::Cancel_403));
  Btn_Cancel->setToolTip(texts_.at(Txt::ExitAndDiscardTheCurrent));
  for (auto& [key, r] : rows_) {
    // A check row's caption goes onto its check box, its first widget.
    setCaption(r.caption ? r.caption : r.widgets.front(), texts_.at(r.captionText));
    for (auto [w, hint] : r.hints) w->setToolTip(texts_.at(hint));
    for (QWidget* w : r.widgets)
      if (auto* b = qobject_cast<QToolButton*>(w); b && b->objectName().startsWith(QLatin1String("Btn_Show_")))
        b->setText(texts_.at(kTextShowButton));
  }
  for (auto [label, text] : extraLabels_) label->setText(texts_.at(text));
  fillWiFiLists();
  P_Broker_Test->Set_Lang();
  // Relays out while visible, because the width of a show button depends on its translated text.
  if (isVisible()) Move_GroupBoxs();
}

}  // namespace kv
