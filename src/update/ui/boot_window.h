#pragma once
// The update window: the converter's address, what to update, the reachability check, and the
// start of the device updater.
#include <functional>
#include <memory>

#include "common/ui/dialog_frame.h"
#include "update/program_run.h"
#include "update/reachability.h"
#include "update/update_job.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kv {

struct Workspace;
class TextTable;
class MessageService;
class EchoClient;

class TFBoot : public DialogFrame {
  Q_OBJECT
 public:
  TFBoot(Workspace& ws, const TextTable& texts, MessageService& messages, QWidget* parent = nullptr);
  void Set_Lang() override;

  // Prepares the window each time it opens.
  void FormShow();
  // True when the converter answers at the typed address.
  bool Send_Ping();
  // The update command.
  void Btn_UpdateClick();

  // The address typed in the four octet fields, joined with ".".
  QString typedAddress() const;

  // 1: update over the network (the only form of this model).
  int Form_Type = 1;
  // Outcome of the latest echo (see PingResult).
  int ping_res = PingNoReply;
  // The choices kept for the next opening while the program runs.
  int Update_Option = 0;
  bool Read_Back = true;

  // Where the echo requests go through and how the check keeps time; tests replace them.
  std::function<std::unique_ptr<EchoClient>()> makeEchoClient;
  std::function<PingClock()> makePingClock;
  PingTiming pingTiming;
  // How long the configurator waits for the device updater.
  int updaterLimitMs = 150000;
  // The outcome of the latest check and of the latest updater run.
  PingOutcome lastPing;
  ProgramOutcome lastRun;

  // Controls (object names as in the window's description).
  QWidget *P_Address, *P_Search, *P_Options, *P_Serial;
  QLabel *L_IP_Address, *L_Update_Option;
  QLineEdit* E_IP[4];
  QLineEdit *&E_IP1 = E_IP[0], *&E_IP2 = E_IP[1], *&E_IP3 = E_IP[2], *&E_IP4 = E_IP[3];
  QComboBox* CB_Update_Options;
  QCheckBox* CB_Update_Option_Read_Back;
  QPushButton* Btn_Update;
  QLabel* L_Status;  // "Checking <address> ..." while the address is checked
  QProgressBar* PB_Busy;

  // Why the typed address cannot be one converter's, empty when it may be.
  QString addressRefusal() const;

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void runUpdateSequence();
  void runUpdater();
  // Shows what the update changes against the images last sent to the address from this project
  // and asks whether to go on.
  bool confirmChanges();
  // Keeps the images sent after a verified update and appends the update log.
  void recordUpdate(int exitCode, const QString& result);
  // Disables the firmware options, with the reason as their hint, while the firmware is missing.
  void applyFirmwareAvailability();

  Workspace& ws_;
  const TextTable& texts_;
  MessageService& messages_;
  bool busy_ = false;
  bool stopRequested_ = false;
  UpdateJobInput job_;  // the job of the update in progress
};

}  // namespace kv
