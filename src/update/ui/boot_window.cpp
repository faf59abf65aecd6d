/*
 * Implements the update window. It takes the converter's address in four octet fields and an
 * update option, then checks reachability with sendPing on a factory-made client and clock. Only
 * then does it compile the job, show the changes against the last images sent, and run the device
 * updater program while UpdaterProgress shows its output. The updater's output lines (@ABORTED,
 * @IMAGE) decide the message shown and what is recorded in the project's update log. busy_ and
 * stopRequested_ link the blocking check to reject(), which can run while pause processes events.
 */
#include "update/ui/boot_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>

#include "common/messages.h"
#include "common/ui/look.h"
#include "text/build_info.h"
#include "text/text_ids.h"
#include "text/texts.h"
#include "project/workspace.h"
#include "update/echo_client.h"
#include "update/ip_address.h"
#include "compiler/bank_diff.h"
#include "update/update_job.h"
#include "update/update_record.h"
#include "update/ui/updater_progress.h"

namespace kv {

namespace {
constexpr int kClientWidth = 449;
constexpr int kTitleHeight = 69;
constexpr int kButtonsHeight = 40;
constexpr int kAddressHeight = 72;
// The four heights add up to the fixed window height: 69 + 72 + 122 + 40 = 303.
constexpr int kOptionsHeight = 122;  // the last row shows the reachability check

// Panels start hidden; FormShow places and shows the two that this window uses.
QWidget* makePanel(QWidget* parent, const char* name) {
  auto* p = new QWidget(parent);
  p->setObjectName(QLatin1String(name));
  p->hide();
  return p;
}
}  // namespace

TFBoot::TFBoot(Workspace& ws, const TextTable& texts, MessageService& messages, QWidget* parent)
    : DialogFrame(parent), ws_(ws), texts_(texts), messages_(messages) {
  setObjectName(QStringLiteral("TFBoot"));
  // Default factories; tests may replace these before Send_Ping runs, since Send_Ping calls them
  // anew for each check.
  makeEchoClient = [] { return makeSystemEchoClient(); };
  makePingClock = [] { return PingClock::system(); };

  P_Address = makePanel(P_Content, "P_Address");
  L_IP_Address = new QLabel(P_Address);
  L_IP_Address->setObjectName(QStringLiteral("L_IP_Address"));
  L_IP_Address->setGeometry(16, 10, 417, 20);
  static const char* const kNames[4] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
  for (int i = 0; i < 4; ++i) {
    E_IP[i] = new QLineEdit(QStringLiteral("0"), P_Address);
    E_IP[i]->setObjectName(QLatin1String(kNames[i]));
    // The fields are placed in 64 px steps and are 48 px wide, so the dot label at +52 sits in the
    // 16 px gap.
    E_IP[i]->setGeometry(16 + i * 64, 36, 48, 24);
    E_IP[i]->setAlignment(Qt::AlignCenter);
    // Digits only, three at most; the "." moves on (see eventFilter).
    E_IP[i]->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), E_IP[i]));
    // The window filters each field's keys so that "." can move to the next field.
    E_IP[i]->installEventFilter(this);
    if (i < 3) {
      auto* dot = new QLabel(QStringLiteral("."), P_Address);
      dot->setGeometry(16 + i * 64 + 52, 36, 8, 24);
      dot->setAlignment(Qt::AlignCenter);
    }
  }

  // The device-search and serial-port panels belong to other transports; this model never shows
  // them.
  P_Search = makePanel(P_Content, "P_Search");
  P_Serial = makePanel(P_Content, "P_Serial");

  P_Options = makePanel(P_Content, "P_Options");
  L_Update_Option = new QLabel(P_Options);
  L_Update_Option->setObjectName(QStringLiteral("L_Update_Option"));
  L_Update_Option->setGeometry(16, 8, 417, 20);
  CB_Update_Options = new QComboBox(P_Options);
  CB_Update_Options->setObjectName(QStringLiteral("CB_Update_Options"));
  CB_Update_Options->setGeometry(16, 32, 260, 24);
  CB_Update_Option_Read_Back = new QCheckBox(P_Options);
  CB_Update_Option_Read_Back->setObjectName(QStringLiteral("CB_Update_Option_Read_Back"));
  CB_Update_Option_Read_Back->setGeometry(16, 64, 417, 22);
  // While the address is checked (up to 5 s): what is going on, with a moving bar.
  L_Status = new QLabel(P_Options);
  L_Status->setObjectName(QStringLiteral("L_Status"));
  L_Status->setGeometry(16, 94, 280, 20);
  L_Status->hide();
  PB_Busy = new QProgressBar(P_Options);
  PB_Busy->setObjectName(QStringLiteral("PB_Busy"));
  PB_Busy->setGeometry(304, 97, 129, 14);
  // A range of 0 to 0 makes the bar show busy motion instead of a value.
  PB_Busy->setRange(0, 0);
  PB_Busy->setTextVisible(false);
  PB_Busy->hide();

  // The update button takes the place of OK; it does not close the window.
  Btn_OK->hide();
  Btn_Update = new QPushButton(P_Buttons);
  Btn_Update->setObjectName(QStringLiteral("Btn_Update"));
  // Wide enough for its caption; it sits left of Cancel.
  Btn_Update->setFixedSize(190, Btn_OK->height());
  Btn_Update->setDefault(true);
  connect(Btn_Update, &QPushButton::clicked, this, [this] { Btn_UpdateClick(); });

  setFixedSize(kClientWidth, kTitleHeight + kAddressHeight + kOptionsHeight + kButtonsHeight);
  Set_Lang();
}

// Refilling the combo box resets it to the first item. FormShow restores the kept choice
// afterwards.
void TFBoot::Set_Lang() {
  setWindowTitle(texts_.at(Txt::UpdateDeviceByEthernetUDP));
  L_SW_Desc->setText(texts_.at(Txt::UpdateDeviceUsingTheEthernet));
  L_IP_Address->setText(texts_.at(Txt::InsertTheIPAddressOfDevice));
  // Relies on the four octet hints having consecutive text ids starting at the first one.
  for (int i = 0; i < 4; ++i) E_IP[i]->setToolTip(texts_.at(Txt::InsertFirstByteOfIP + i));
  L_Update_Option->setText(texts_.at(Txt::SelectUpdateOptions));
  CB_Update_Options->clear();
  CB_Update_Options->addItems(
      {texts_.at(Txt::FirmwareConfiguration), texts_.at(Txt::Firmware), texts_.at(Txt::Configuration)});
  CB_Update_Options->setCurrentIndex(0);
  CB_Update_Options->setToolTip(texts_.at(Txt::SelectTheOperationToDo));
  applyFirmwareAvailability();
  CB_Update_Option_Read_Back->setText(texts_.at(Txt::ReadBack));
  CB_Update_Option_Read_Back->setToolTip(texts_.at(Txt::EnableOrDisableThePossibilityToRead));
  Btn_Cancel->setText(texts_.at(Txt::Cancel_1019));
  Btn_Cancel->setToolTip(texts_.at(Txt::ExitWithoutToDoThe));
  Btn_Update->setText(texts_.at(Txt::ExecuteUpdateFirmware));
  Btn_Update->setToolTip(texts_.at(Txt::StartTheUpdateOfDevice));
}

void TFBoot::resizeEvent(QResizeEvent* e) {
  DialogFrame::resizeEvent(e);
  // The frame lays out Cancel on resize, so the update button is moved again each time to stay 8
  // px left of it.
  Btn_Update->move(Btn_Cancel->x() - 8 - Btn_Update->width(), Btn_Cancel->y());
}

void TFBoot::showEvent(QShowEvent* e) {
  DialogFrame::showEvent(e);
  // Only shows made by the program reset the form; a spontaneous show, such as one from the window
  // system, keeps what was typed.
  if (!e->spontaneous()) FormShow();
}

void TFBoot::FormShow() {
  Set_Lang();
  L_SW_Code->setText(SW_Code);
  // A stop left over from a previous opening would otherwise end the next check at once.
  stopRequested_ = false;
  for (QWidget* p : {P_Address, P_Search, P_Options, P_Serial}) p->hide();
  P_Address->setGeometry(0, 0, kClientWidth, kAddressHeight);
  P_Options->setGeometry(0, kAddressHeight, kClientWidth, kOptionsHeight);
  P_Address->show();
  P_Options->show();
  setFixedSize(kClientWidth, kTitleHeight + kAddressHeight + kOptionsHeight + kButtonsHeight);

  QWidget* order[] = {E_IP1,      E_IP2,     E_IP3, E_IP4, CB_Update_Options, CB_Update_Option_Read_Back,
                      Btn_Update, Btn_Cancel};
  // Links each control to the next in the listed order.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // When the kept address does not split into four parts, the fields keep their current text.
  if (const auto parts = addressParts(ws_.Last_IP_Address))
    for (int i = 0; i < 4; ++i) E_IP[i]->setText((*parts)[i]);
  CB_Update_Options->setCurrentIndex(Update_Option);
  CB_Update_Option_Read_Back->setChecked(Read_Back);
  // Called again because the restored choice may be a firmware option whose file has since gone.
  applyFirmwareAvailability();
  E_IP1->setFocus();
}

void TFBoot::applyFirmwareAvailability() {
  // The firmware options need the firmware file in the program's MASTER folder.
  const QString firmware = firmwareFilePath(ws_.Exe_Path);
  const bool present = QFileInfo(firmware).isFile();
  // With a model that is not a QStandardItemModel, no item is disabled, but the choice is still
  // forced to the configuration option below.
  auto* model = qobject_cast<QStandardItemModel*>(CB_Update_Options->model());
  // Items 0 and 1 are the two options that include firmware, in the order Set_Lang adds them.
  for (int i : {0, 1}) {
    QStandardItem* item = model ? model->item(i) : nullptr;
    if (!item) continue;
    item->setEnabled(present);
    item->setToolTip(present ? QString() : texts_.at(Txt::TheFirmwareFileIsMissing).arg(firmware));
  }
  if (!present && CB_Update_Options->currentIndex() != 2) CB_Update_Options->setCurrentIndex(2);
}

bool TFBoot::eventFilter(QObject* o, QEvent* e) {
  // A "." in fields 1 to 3 moves the focus to the next field and selects its text, so typing
  // replaces it. In the fourth field the dot is only dropped. Other objects and keys go to the
  // frame.
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->text() == QLatin1String(".")) {
    for (int i = 0; i < 3; ++i) {
      if (o != E_IP[i]) continue;
      QLineEdit* next = E_IP[i + 1];
      if (next->isEnabled() && next->isVisible() && next->focusPolicy() != Qt::NoFocus) {
        next->setFocus(Qt::TabFocusReason);
        next->selectAll();
      }
    }
    return o == E_IP1 || o == E_IP2 || o == E_IP3 || o == E_IP4;  // the "." itself is swallowed
  }
  return DialogFrame::eventFilter(o, e);
}

QString TFBoot::addressRefusal() const {
  const auto address = parseAddress(typedAddress());
  // An empty refusal lets Btn_UpdateClick go on to the check, which reports the bad address
  // itself.
  if (!address) return {};  // not an address at all: the check says so (text 1037)
  const QString shown = formatAddress(*address);
  switch (kv::addressRefusal(*address)) {
    case AddressRefusal::ThisNetwork: return texts_.at(Txt::CannotBeTheAddressOfOneConverterAddresses).arg(shown);
    case AddressRefusal::Multicast: return texts_.at(Txt::CannotBeTheAddressOfOneConverterItIs_5039).arg(shown);
    case AddressRefusal::Reserved: return texts_.at(Txt::CannotBeTheAddressOfOneConverterItIs_5038).arg(shown);
    case AddressRefusal::None: break;
  }
  return {};
}

QString TFBoot::typedAddress() const {
  return joinOctets({E_IP1->text(), E_IP2->text(), E_IP3->text(), E_IP4->text()});
}

// The check runs synchronously. Results are reset first so that no earlier outcome survives. The
// stop test joins the window's flag with any test the clock brings, so reject() during a pause
// ends the check at the next poll.
bool TFBoot::Send_Ping() {
  ping_res = PingNoReply;
  lastPing = {};
  std::unique_ptr<EchoClient> client = makeEchoClient();
  PingClock clock = makePingClock();
  clock.stopRequested = [this, also = clock.stopRequested] { return stopRequested_ || (also && also()); };
  lastPing = sendPing(*client, typedAddress(), clock, pingTiming);
  ping_res = lastPing.pingRes;
  return lastPing.reachable;
}

void TFBoot::reject() {
  // Closing the window during the check ends the check quietly.
  if (busy_) stopRequested_ = true;
  DialogFrame::reject();
}

void TFBoot::Btn_UpdateClick() {
  // Events processed during the check can deliver a second click; this guard ignores it.
  if (busy_) return;
  if (const QString refusal = addressRefusal(); !refusal.isEmpty()) {
    messages_.error(refusal);
    E_IP1->setFocus(Qt::OtherFocusReason);
    E_IP1->selectAll();
    return;
  }
  busy_ = true;
  stopRequested_ = false;
  Btn_Update->setEnabled(false);
  L_Status->setText(texts_.at(Txt::Checking).arg(typedAddress()));
  L_Status->show();
  PB_Busy->show();
  // Blocks for up to about totalMs plus one requestTimeoutMs.
  const bool reachable = Send_Ping();
  L_Status->hide();
  PB_Busy->hide();
  // Order matters: a stop gives no message, a permission refusal shows the client's text, an empty
  // last reply or time-out gives the not-found warning, and anything else (bad address or client
  // error) gives the address error.
  if (reachable) {
    runUpdateSequence();
  } else if (lastPing.failure == PingOutcome::Failure::Stopped) {
    // the user left the window
  } else if (lastPing.failure == PingOutcome::Failure::NotPermitted) {
    messages_.error(texts_.at(Txt::ThisProgramMayNotSend).arg(lastPing.error));
  } else if (ping_res == PingReplyEmpty) {
    messages_.warning(texts_.at(Txt::DeviceNotFound));
  } else {
    messages_.error(texts_.at(Txt::ErrorCheckTheIpAddress));
  }
  Btn_Update->setEnabled(true);
  busy_ = false;
}

void TFBoot::runUpdateSequence() {
  Workspace& ws = ws_;
  // The address and options are kept before compiling, so they are remembered even when compiling
  // fails.
  ws.Last_IP_Address = typedAddress();
  Update_Option = CB_Update_Options->currentIndex();
  Read_Back = CB_Update_Option_Read_Back->isChecked();

  UpdateJobInput job;
  job.octets = {E_IP1->text(), E_IP2->text(), E_IP3->text(), E_IP4->text()};
  job.option = Update_Option;
  job.readBack = Read_Back;
  job.workspaceFolder = ws.Exe_Path;
  job.projectFolder = ws.Project_Path;
  // Kept for confirmChanges and recordUpdate, which read the job after this method has moved on.
  job_ = job;
  QString error;
  if (!Compile_XML_Parameter_New_Boot(job, &error)) {
    messages_.error(error);
    return;
  }
  runUpdater();
}

void TFBoot::runUpdater() {
  const QString program = updaterProgramPath(ws_.Exe_Path);
  if (!QFileInfo(program).isFile()) {
    // lastRun is cleared and marked so that callers can tell that the updater was never started.
    lastRun = {};
    lastRun.error = QStringLiteral("missing");
    messages_.error(texts_.at(Txt::TheDeviceUpdaterIsMissing).arg(program));
    return;
  }
  // When the user declines, nothing runs and nothing is recorded.
  if (!confirmChanges()) return;
  UpdaterProgress progress(texts_, this);
  progress.begin();
  ProgramWait wait;
  wait.limitMs = updaterLimitMs;
  // The updater shows no window of its own: its progress is shown here, and Abort reaches it.
  wait.environment = {QStringLiteral("KOLVANE_UPDATER_FOR_CONFIGURATOR=1")};
  wait.tick = [&progress](qint64 elapsedMs, const QStringList& lines) { progress.update(elapsedMs, lines); };
  wait.stopRequested = [&progress] { return progress.stopRequested(); };
  // Blocks until the updater ends, times out, or is stopped. tick passes the elapsed time and new
  // output lines to the progress window, whose update processes events.
  lastRun = Start_Program(program, {}, false, wait);
  progress.end();

  // How an updater that was stopped left the converter.
  const QStringList lines = lastRun.output.split(u'\n');
  // An @ABORTED line decides the outcome whatever the exit state is. Its second word picks one of
  // three warnings: "unchanged", "in-boot-loader", or any other word. It is logged with exit code
  // 1.
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (!line.startsWith(QLatin1String("@ABORTED "))) continue;
    const QString left = line.section(u' ', 1, 1);
    recordUpdate(1, QStringLiteral("stopped, the converter is %1").arg(left));
    messages_.warning(texts_.at(left == QLatin1String("unchanged")        ? 5031
                                : left == QLatin1String("in-boot-loader") ? 5032
                                                                          : 5033));
    return;
  }

  switch (lastRun.state) {
    case ProgramOutcome::State::NotStarted:
      messages_.error(texts_.at(Txt::TheDeviceUpdaterCouldNot).arg(program, lastRun.error));
      break;
    case ProgramOutcome::State::TimedOut:
      messages_.warning(texts_.at(Txt::TheDeviceUpdaterHasNot).arg(updaterLimitMs / 1000));
      break;
    case ProgramOutcome::State::Ended:  // the window never asks for it
    case ProgramOutcome::State::Finished:
      if (lastRun.crashed) {
        messages_.error(texts_.at(Txt::TheDeviceUpdaterEndedAbnormally));
      } else if (lastRun.exitCode == 0) {
        // What was written, and whether it was read back.
        QStringList written;
        // For "@IMAGE write 4096 1 a b.bin", field 3 "1" picks the read-back text, the file is "a
        // b.bin" (field 4 onward, spaces kept), and the size is "4096".
        for (const QString& raw : lines) {
          const QString line = raw.trimmed();  // @IMAGE <operation> <bytes> <read back 1|0> <file>
          if (!line.startsWith(QLatin1String("@IMAGE "))) continue;
          written << texts_.at(line.section(u' ', 3, 3) == QLatin1String("1") ? 5034 : 5035)
                         .arg(line.section(u' ', 4), line.section(u' ', 2, 2));
        }
        // Recorded with exit code 0, so recordUpdate also keeps the images sent.
        recordUpdate(0, QStringLiteral("done, verified"));
        messages_.information(written.isEmpty() ? texts_.at(Txt::TheDeviceUpdateIsComplete)
                                                : texts_.at(Txt::TheDeviceUpdateIsComplete) + QStringLiteral("\n\n") +
                                                      written.join(u'\n'));
      } else {
        // When no reason can be taken from the output, the exit code is shown instead.
        const QString failure = updaterFailure(lastRun.output);
        recordUpdate(lastRun.exitCode, QStringLiteral("failed: ") + failure);
        messages_.error(texts_.at(Txt::TheDeviceUpdateFailed)
                            .arg(failure.isEmpty() ? QStringLiteral("exit code %1").arg(lastRun.exitCode) : failure));
      }
      break;
  }
}

namespace {

// The images of `job` as they are now, by file name.
QList<SentImage> jobImages(const UpdateJobInput& job) {
  // Files that cannot be opened are skipped, so the list can be shorter than the job's images.
  QList<SentImage> images;
  for (const JobImage& image : updateJobImages(job)) {
    QFile f(image.file);
    if (f.open(QIODevice::ReadOnly)) images.push_back({QFileInfo(image.file).fileName(), f.readAll()});
  }
  return images;
}

}  // namespace

// Asks without any comparison, or returns true without asking when the address does not parse or
// there is no project folder. No previous images gives the first-update text, and an empty list
// gives the same-images text. Otherwise at most 20 changes are listed: 23 changes give 20 bullets
// and a line for the 3 more.
bool TFBoot::confirmChanges() {
  const auto address = parseAddress(joinOctets(job_.octets));
  if (!address || job_.projectFolder.isEmpty()) return true;
  const QString shown = formatAddress(*address);
  QList<std::pair<QString, QByteArray>> images;
  for (const SentImage& image : jobImages(job_)) images.push_back({image.name, image.bytes});
  DiffWords words;  // in the user's language
  words.parameter = texts_.at(Txt::Parameter);
  words.receiveFrame = texts_.at(Txt::ReceiveFrame);
  words.sendFrame = texts_.at(Txt::SendFrame);
  words.subscription = texts_.at(Txt::Subscription);
  words.publication = texts_.at(Txt::Publication);
  words.configuration = texts_.at(Txt::Configuration_1405);
  words.firmware = texts_.at(Txt::Firmware_1406);
  words.onlyBefore = texts_.at(Txt::OnlyBefore);
  words.onlyAfter = texts_.at(Txt::OnlyAfter);
  words.secretChanged = texts_.at(Txt::ChangedSecretNotShown);
  words.removed = texts_.at(Txt::Removed);
  words.added = texts_.at(Txt::Added);
  words.changed = texts_.at(Txt::Changed);
  words.more = texts_.at(Txt::AndMore);
  words.size = texts_.at(Txt::SizeBytes);
  words.bytesDiffer = texts_.at(Txt::BytesDiffer);
  const std::optional<QStringList> changes =
      diffAgainstFolder(sentImagesFolder(job_.projectFolder, *address), images, words);
  QString text;
  if (!changes) {
    text = texts_.at(Txt::FirstUpdateOfFromThis).arg(shown);
  } else if (changes->isEmpty()) {
    text = texts_.at(Txt::TheImagesAreTheSame).arg(shown);
  } else {
    // One change a line; a long one wraps in the box, so each begins with a bullet.
    constexpr int kShown = 20;
    QStringList lines;
    for (const QString& change : changes->mid(0, kShown)) lines << QStringLiteral("\u2022 ") + change;
    if (changes->size() > kShown) lines << texts_.at(Txt::AndMoreChanges).arg(changes->size() - kShown);
    text = texts_.at(Txt::WhatChangesOnComparedWith).arg(shown) + QStringLiteral("\n\n") + lines.join(u'\n');
  }
  return messages_.question(text + QStringLiteral("\n\n") + texts_.at(Txt::GoOnWithTheUpdate));
}

// Does nothing without a valid address or project folder. An option other than the two single ones
// gives "--all"; with read-back on, a firmware-only job gives "--firmware --read-back". Images are
// kept only when the exit code is 0, but the log line is always appended.
void TFBoot::recordUpdate(int exitCode, const QString& result) {
  const auto address = parseAddress(joinOctets(job_.octets));
  if (!address || job_.projectFolder.isEmpty()) return;
  const QList<SentImage> images = jobImages(job_);
  const QString options = QLatin1String(job_.option == FirmwareOnly        ? "--firmware"
                                        : job_.option == ConfigurationOnly ? "--configuration"
                                                                           : "--all") +
                          (job_.readBack ? QStringLiteral(" --read-back") : QString());
  // A record that cannot be written does not change the outcome the user is about to see.
  QString error;
  if (exitCode == 0) keepSentImages(job_.projectFolder, *address, images, &error);
  appendUpdateLog(job_.projectFolder, updateLogLine(*address, options, exitCode, images, result), &error);
}

}  // namespace kv
