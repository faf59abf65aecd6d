#pragma once
// The "Set Communication" window: edits the project's ParGen.xml in nine collapsible panels.
#include <array>
#include <functional>
#include <map>
#include <vector>

#include "common/file_stamp.h"
#include "common/ui/dialog_frame.h"
#include "params/param_layout.h"
#include "params/param_set.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace kv {

class BrokerTestPanel;
class CollapsiblePanel;
class MessageService;
class TextTable;
struct Workspace;

class TFParGen : public DialogFrame {
  Q_OBJECT
 public:
  TFParGen(Workspace& ws, const TextTable& texts, MessageService& messages, QWidget* parent = nullptr);

  void Set_Lang() override;

  // Reads ParGen.xml of the active project into the controls and lays the panels out again.
  // A file that is not well-formed is reported and the controls keep what they held.
  void FormShow();
  // Checks, writes ParGen.xml and closes with the OK result; stays open on any failure.
  void Btn_OKClick();
  // True when every check passes; otherwise shows the first failure.
  bool Controllo_Dati();
  // Runs the layout rules over the nine panels.
  void Move_GroupBoxs();

  // The values the controls hold, and loading values into them.
  ParamSet values() const;
  void setValues(const ParamSet& p);

  // Asks for a certificate or key file, starting in `folder`; empty when cancelled. Tests
  // replace it; by default it is the system's file dialog with the filter "Any Files (*.*)".
  std::function<QString(const QString& folder)> chooseCertificateFile;

  QWidget* control(int key) const { return controls_[size_t(key)]; }
  CollapsiblePanel* panel(ParPanel p) const { return panels_[size_t(p)]; }
  QScrollArea* CPG = nullptr;
  // The broker test under the MQTT rows: it tests the values on screen, saved or not.
  BrokerTestPanel* P_Broker_Test = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Single: one input; Button: an input and a button at its right; Check: a check box across
  // the width; Address: four octet fields; CheckAddress: a check box and four octet fields.
  enum class RowKind { Single, Button, Check, Address, CheckAddress };
  struct Row {
    const char* name;
    RowKind kind = RowKind::Single;
    QLabel* caption = nullptr;
    std::vector<QWidget*> widgets;  // everything of the row besides the caption
    int captionText = -1;
    std::vector<std::pair<QWidget*, int>> hints;
  };

  void FormCreate();
  // The steps of FormCreate.
  void buildPanels();
  void addDeviceRows();  // the device, its Ethernet connection and J1939
  void addMqttRows();
  void addNetworkRows();
  void addWiFiRows();
  void addModemRows();
  void chainAddressFields();
  void filterWheelEverywhere();
  void Order_TAB_Panels();
  void On_Change(QObject* sender);
  void On_Click(QObject* sender);
  void Btn_OnCertificate(QToolButton* button);
  // Gives `field` the focus after a message, opening its panel and scrolling it into sight.
  void focusField(QWidget* field);
  bool KeyPress(QWidget* field);  // a full stop in an address field; true when swallowed
  void FormMouseWheel(int angleDelta);
  void restack();
  void placeRow(Row& r, int slot, bool enabled);
  int panelWidth() const;
  void fillWiFiLists();

  // The rows of `panel` as the table of param_rows.h gives them, in its order.
  void addRows(ParPanel panel);
  Row& addRow(const ParamRow& row);
  QLineEdit* lineEdit(int key, QWidget* parent);
  QCheckBox* checkBox(int key, QWidget* parent);
  void addTextRow(const ParamRow& row);
  void addSecretRow(const ParamRow& row);
  void addCertificateRow(const ParamRow& row);
  void addListRow(const ParamRow& row);
  void addCheckRow(const ParamRow& row);
  void addAddressRow(const ParamRow& row);

  Workspace& ws_;
  const TextTable& texts_;
  MessageService& messages_;
  std::array<QWidget*, kParamCount> controls_{};
  std::array<CollapsiblePanel*, kParPanelCount> panels_{};
  std::map<int, Row> rows_;                           // by the row's key
  std::vector<std::vector<int>> rowOrder_;            // the keys of each panel's rows
  std::vector<std::pair<QLabel*, int>> extraLabels_;  // captions outside the rows
  std::map<QWidget*, QWidget*> nextInChain_;          // address fields and where a dot leads
  std::map<QToolButton*, QLineEdit*> certificateButtons_;
  QWidget* P_Panels = nullptr;
  bool loading_ = false;
  FileStamp stamp_;          // ParGen.xml as the last show read it
  bool loadFailed_ = false;  // ParGen.xml could not be read at the last show
};

}  // namespace kv
