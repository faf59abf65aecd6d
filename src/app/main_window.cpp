/*
 * The configurator's main window: a fixed-size panel of numbered steps, three header buttons, a
 * project frame and an update link, with the workspace started during construction. Every button
 * leads to Btn_Click, which first calls ensureWindows and then opens the matching window from
 * windows_ (filled by setWindows), checking each pointer first because those windows may not exist
 * yet. Dialogs opened here run through execModal and links through openUrl, both replaceable
 * function members. Set_Lang rewords this window, and Change_Language passes the switch on to the
 * other windows. A timer drives the version check while both Internet switches are on.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include "common/messages.h"
#include "common/path_guard.h"
#include "common/ui/look.h"
#include "common/ui/picture_button.h"
#include "common/ui/pictures.h"
#include "compiler/compile_driver.h"
#include "datamap/ui/map_window.h"
#include "params/ui/pargen_window.h"
#include "shell/startup.h"
#include "text/build_info.h"
#include "text/text_ids.h"
#include "text/texts.h"
#include "shell/version_check.h"
#include "shell/ui/about_window.h"
#include "shell/ui/options_window.h"
#include "shell/ui/project_windows.h"
#include "project/workspace.h"
#include "tables/ui/receive_window.h"
#include "tables/ui/send_window.h"
#include "tables/ui/template_window.h"
#include "tables/ui/topic_window.h"
#include "update/ui/boot_window.h"

namespace kv {

namespace {

constexpr int kRowStep = 44;
constexpr int kFirstRowTop = 112;
// The bottom of the layout hangs on this value: the dividing line sits at 332 + 51 = 383 and the
// window is 332 + 152 = 484 pixels high.
constexpr int kCreateBinTop = kFirstRowTop + 5 * kRowStep;  // 332

}  // namespace

TFKolvanoFirmWare::TFKolvanoFirmWare(Workspace& ws, TextTable& texts, MessageService& messages, const QString& exePath,
                                     QWidget* parent)
    : QWidget(parent), ws_(ws), texts_(texts), messages_(messages) {
  setObjectName(QStringLiteral("TFKolvanoFirmWare"));
  // Returns the dialog's exec result unchanged. The window is reactivated only when it is visible,
  // so a hidden main window is not brought forward.
  execModal = [this](QDialog* d) {
    const int result = d->exec();
    // Back to this window: the keyboard works here again and the buttons repaint their hover.
    if (isVisible()) {
      activateWindow();
      QApplication::setActiveWindow(this);
    }
    return result;
  };
  openUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };

  // Order matters here. startWorkspace prepares the text table and the settings. applyTimerRule in
  // buildUpdateCheck reads the workspace's Internet switches, and Set_Lang reads the texts, so
  // both come after it.
  buildHeader();
  buildSteps();
  startupProblems_ = startWorkspace(ws_, texts_, exePath);
  buildUpdateCheck();
  setWindowTitle(Main_Title);
  L_SW_Code->setText(SW_Code);
  L_SW_Code->adjustSize();
  L_SW_Desc->setText(SW_Desc);
  L_SW_Desc->adjustSize();
  Set_Lang();
  // Centred on the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

// The program's name and description, the project frame and the three header buttons.
void TFKolvanoFirmWare::buildHeader() {
  look::applyWindowLook(this);
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::CustomizeWindowHint);

  L_SW_Code = new QLabel(this);
  L_SW_Code->setObjectName(QStringLiteral("L_SW_Code"));
  look::styleGreyLabel(L_SW_Code, 32, false);
  L_SW_Code->move(16, 8);
  L_SW_Desc = new QLabel(this);
  L_SW_Desc->setObjectName(QStringLiteral("L_SW_Desc"));
  look::styleGreyLabel(L_SW_Desc, 11, true);
  L_SW_Desc->move(16, 42);
  L_Begin = new QLabel(this);
  L_Begin->setObjectName(QStringLiteral("L_Begin"));
  look::styleGreyLabel(L_Begin, 11, true);
  L_Begin->move(16, 84);

  Shape2 = new QFrame(this);
  Shape2->setObjectName(QStringLiteral("Shape2"));
  Shape2->setGeometry(80, 70, 348, 36);
  Shape2->setStyleSheet(QStringLiteral("QFrame#Shape2 { border: 1px solid #C0C0C0; background: transparent; }"));
  L_Name_Conf = new QLabel(this);
  L_Name_Conf->setObjectName(QStringLiteral("L_Name_Conf"));
  look::styleGreyLabel(L_Name_Conf, 11, false);
  L_Name_Conf->move(87, 75);
  L_Name_Conf_L2 = new QLabel(this);
  L_Name_Conf_L2->setObjectName(QStringLiteral("L_Name_Conf_L2"));
  look::styleGreyLabel(L_Name_Conf_L2, 11, false);
  L_Name_Conf_L2->move(87, 88);

  Btn_Info = makeHeaderButton("Btn_Info", 516, pictures::Picture::Info);
  Btn_Opz = makeHeaderButton("Btn_Opz", 574, pictures::Picture::Options);
  Btn_Close = makeHeaderButton("Btn_Close", 632, pictures::Picture::Close);

  LL_Update = new QLabel(this);
  LL_Update->setObjectName(QStringLiteral("LL_Update"));
  LL_Update->setGeometry(208, 19, 294, 17);
  LL_Update->setTextFormat(Qt::RichText);
  LL_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  LL_Update->setOpenExternalLinks(false);
  connect(LL_Update, &QLabel::linkActivated, this, [this](const QString& link) { openUrl(link); });
  LL_Update->hide();
}

// The numbered steps with their buttons, the maker's address and the line under them.
void TFKolvanoFirmWare::buildSteps() {
  // All eight labels exist because Set_Lang writes texts to indexes 0 to 7. Only the first six are
  // shown, one per row at 128 + 44k.
  for (int k = 0; k < 8; ++k) {
    L_Step[k] = new QLabel(this);
    L_Step[k]->setObjectName(QStringLiteral("L_Step_%1").arg(k + 1));
    look::styleGreyLabel(L_Step[k], 11, true);
    L_Step[k]->move(16, 128 + kRowStep * k);
    L_Step[k]->hide();
  }
  for (int k = 0; k < 6; ++k) L_Step[k]->show();

  L_Torvel = new QLabel(this);
  L_Torvel->setObjectName(QStringLiteral("L_Torvel"));
  look::styleGreyLabel(L_Torvel, 11, true);
  L_Torvel->setCursor(Qt::PointingHandCursor);
  L_Torvel->setText(QString(Maker_Web_Server).remove(QRegularExpression(QStringLiteral("^https?://"))));
  L_Torvel->adjustSize();
  L_Torvel->move(565, 128 + kRowStep * 5);
  L_Torvel->installEventFilter(this);

  Btn_New = makeStepButton("Btn_New", 80, kFirstRowTop, pictures::Picture::NewProject);
  Btn_Open = makeStepButton("Btn_Open", 258, kFirstRowTop, pictures::Picture::OpenProject);
  Btn_Prm_Gen = makeStepButton("Btn_Prm_Gen", 80, kFirstRowTop + kRowStep, pictures::Picture::Parameters);
  Btn_MQTT_Set_Topic = makeStepButton("Btn_MQTT_Set_Topic", 80, kFirstRowTop + 2 * kRowStep, pictures::Picture::Topics);
  Btn_CAN_Rec_Frame = makeStepButton("Btn_CAN_Rec_Frame", 80, kFirstRowTop + 3 * kRowStep, pictures::Picture::Receive);
  Btn_CAN_Send_Frame = makeStepButton("Btn_CAN_Send_Frame", 80, kFirstRowTop + 4 * kRowStep, pictures::Picture::Send);
  Btn_CreateBin = makeStepButton("Btn_CreateBin", 80, kCreateBinTop, pictures::Picture::Update);
  Btn_Data_Map = makeStepButton("Btn_Data_Map", 258, kFirstRowTop + 3 * kRowStep, pictures::Picture::DataMap);

  Shape1 = new QFrame(this);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Shape1->setGeometry(10, kCreateBinTop + 51, 674, 1);
  Shape1->setStyleSheet(QStringLiteral("QFrame#Shape1 { background: #C0C0C0; }"));
  setFixedSize(694, kCreateBinTop + 152);
}

// The periodic version check behind LL_Update; it runs while both Internet switches are on.
void TFKolvanoFirmWare::buildUpdateCheck() {
  Timer_Update = new QTimer(this);
  Timer_Update->setObjectName(QStringLiteral("Timer_Update"));
  // The first check comes one minute after the timer starts.
  Timer_Update->setInterval(60000);
  connect(Timer_Update, &QTimer::timeout, this, &TFKolvanoFirmWare::updateCheckDue);
  Update_Check = new VersionCheck(this);
  // A timeout emits updateCheckDue, which reaches Timer_UpdateTimer. That stops the timer, so only
  // one check runs at a time. The finished handler then stretches the interval to two hours, and
  // applyTimerRule restarts the timer if the switches still allow it.
  connect(this, &TFKolvanoFirmWare::updateCheckDue, this, &TFKolvanoFirmWare::Timer_UpdateTimer);
  connect(Update_Check, &VersionCheck::finished, this, [this](bool newer) {
    if (newer) {
      // The link points to the download page of the server the check used. Both the link and the
      // caption are HTML-escaped before they go into the rich-text label.
      Update_Link = downloadPageUrl(Update_Check->server);
      LL_Update->setText(
          QStringLiteral("<a href=\"%1\">%2</a>")
              .arg(Update_Link.toHtmlEscaped(), texts_.at(Txt::NewVersionAvailableClickHere_19).toHtmlEscaped()));
      LL_Update->show();
    } else {
      Update_Link.clear();
      LL_Update->hide();
    }
    Timer_Update->setInterval(7200000);
    applyTimerRule();
  });
  applyTimerRule();
}

QPushButton* TFKolvanoFirmWare::makeStepButton(const char* name, int left, int top, pictures::Picture pic) {
  auto* b = new PictureButton(look::hoverYellow(), this);
  b->setObjectName(QLatin1String(name));
  b->setGeometry(left, top, 170, 36);
  b->setIcon(pictures::icon(pic));
  b->setIconSize(QSize(24, 24));
  // Every button goes to Btn_Click, which tells them apart by pointer.
  connect(b, &QPushButton::clicked, this, [this, b] { Btn_Click(b); });
  return b;
}

QPushButton* TFKolvanoFirmWare::makeHeaderButton(const char* name, int left, pictures::Picture pic) {
  auto* b = new PictureButton(look::hoverSkyBlue(), this);
  b->setObjectName(QLatin1String(name));
  b->setGeometry(left, 8, 50, 50);
  b->setIcon(pictures::icon(pic));
  b->setIconSize(QSize(32, 32));
  connect(b, &QPushButton::clicked, this, [this, b] { Btn_Click(b); });
  return b;
}

void TFKolvanoFirmWare::showProjectLabels() {
  // Both lines stay inside the frame around them: a longer text ends in "...", and the whole
  // text is the label's hint.
  const int width = Shape2->geometry().right() - L_Name_Conf->x() - 4;
  auto fit = [width](QLabel* label, const QString& text) {
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, width);
    label->setText(shown);
    // The hint is set only when the text was shortened, and cleared otherwise.
    label->setToolTip(shown == text ? QString() : text);
    label->adjustSize();
  };
  // The data map needs an open project, so its button follows Project_Path.
  Btn_Data_Map->setEnabled(!ws_.Project_Path.isEmpty());
  if (!ws_.Project_Name.isEmpty()) {
    fit(L_Name_Conf, texts_.at(Txt::OpenedConfigurationOfTheConverter));
    fit(L_Name_Conf_L2, ws_.Project_Name);
  } else {
    fit(L_Name_Conf, texts_.at(Txt::NoneConfigurationOpened));
    fit(L_Name_Conf_L2, texts_.at(Txt::UseStep1ToOpenOr));
  }
}

void TFKolvanoFirmWare::Set_Lang() {
  L_Begin->setText(texts_.at(Txt::Begin));
  L_Begin->adjustSize();
  for (int k = 0; k < 8; ++k) {
    // Text ids 1 to 8 are the step labels, in order.
    L_Step[k]->setText(texts_.at(k + 1));
    L_Step[k]->adjustSize();
  }
  Btn_Info->setToolTip(texts_.at(Txt::Information));
  Btn_Opz->setToolTip(texts_.at(Txt::Options));
  Btn_Close->setToolTip(texts_.at(Txt::CloseConfigurator));
  // Each entry pairs a button with the text ids of its caption and its hint.
  const struct {
    QPushButton* button;
    int caption, hint;
  } steps[] = {
      {Btn_New, 15, 22},           {Btn_Open, 16, 23},           {Btn_Prm_Gen, 20, 24},   {Btn_MQTT_Set_Topic, 21, 25},
      {Btn_CAN_Rec_Frame, 31, 43}, {Btn_CAN_Send_Frame, 33, 44}, {Btn_CreateBin, 17, 26}, {Btn_Data_Map, 1300, 1313}};
  for (const auto& s : steps) {
    s.button->setText(texts_.at(s.caption));
    s.button->setToolTip(texts_.at(s.hint));
  }
  // A link that is already known is reworded in the new language. While no newer version is known,
  // the label stays hidden and empty.
  if (LL_Update->isVisible() || !Update_Link.isEmpty())
    LL_Update->setText(
        QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(Update_Link.toHtmlEscaped(), texts_.at(Txt::NewVersionAvailableClickHere_19).toHtmlEscaped()));
  showProjectLabels();
}

void TFKolvanoFirmWare::Change_Language() {
  Set_Lang();
  const Windows& w = windows_;
  LanguageAware* list[] = {w.newProject, w.openConf, w.about, w.options,       w.boot,   w.parGen,
                           w.topics,     w.receive,  w.send,  w.topicTemplate, w.dataMap};
  // Before createOtherWindows has run, these pointers are null and are skipped.
  for (LanguageAware* l : list)
    if (l) l->Set_Lang();
}

void TFKolvanoFirmWare::applyTimerRule() {
  if (ws_.enable_internet && ws_.enable_update) {
    // The isActive test keeps a running countdown from starting over each time the rule is
    // applied.
    if (!Timer_Update->isActive()) Timer_Update->start();
  } else {
    Timer_Update->stop();
  }
}

void TFKolvanoFirmWare::Timer_UpdateTimer() {
  Timer_Update->stop();
  Update_Check->Check_Version();
}

void TFKolvanoFirmWare::Btn_Click(QPushButton* b) {
  // A click that comes before the first paint creates the other windows here, so the pointers
  // below are filled.
  if (ensureWindows) ensureWindows();
  if (b == Btn_New) return Create_New_Project();
  if (b == Btn_Open) return Open_Project();
  // Close, Info, Options, New and Open work without a project. Every button after the Options
  // branch needs Project_Path.
  if (b == Btn_Close) {
    close();
    return;
  }
  if (b == Btn_Info) {
    if (windows_.about) execModal(windows_.about);
    return;
  }
  if (b == Btn_Opz) {
    if (windows_.options && execModal(windows_.options) == QDialog::Accepted) {
      QString error;
      // A failed save is only reported; the dialog's changes stay in the workspace. The timer rule
      // is applied again because the Internet switches may have changed.
      if (!ws_.Save_Setting(&error)) messages_.error(error);
      applyTimerRule();
    }
    return;
  }
  if (ws_.Project_Path.isEmpty()) {
    messages_.error(texts_.at(Txt::ErrorProjectNotValid));
    return;
  }
  QDialog* target = nullptr;
  if (b == Btn_Prm_Gen) target = windows_.parGen;
  else if (b == Btn_MQTT_Set_Topic) target = windows_.topics;
  else if (b == Btn_CAN_Rec_Frame) target = windows_.receive;
  else if (b == Btn_CAN_Send_Frame) target = windows_.send;
  else if (b == Btn_CreateBin) return Update_Device();
  else if (b == Btn_Data_Map) return Show_Data_Map();
  if (target) execModal(target);
}

void TFKolvanoFirmWare::Create_New_Project() {
  if (windows_.newProject && execModal(windows_.newProject) == QDialog::Accepted) showProjectLabels();
}

void TFKolvanoFirmWare::Open_Project() {
  if (!windows_.openConf || execModal(windows_.openConf) != QDialog::Accepted) return;
  // An empty name closes the active project and clears both its name and its path.
  const QString name = windows_.openConf->Name_Conf;
  // A project folder that is a link leading out of PROJECTS is not opened; the active project
  // stays as it was.
  if (!name.isEmpty()) {
    // An empty result means the folder may be opened.
    const QString outside = linkOutsideMessage(ws_.Projects_Path + u'/' + name, ws_.Projects_Path);
    if (!outside.isEmpty()) {
      messages_.error(outside);
      return;
    }
    ws_.Project_Name = name;
    ws_.Project_Path = ws_.Projects_Path + u'/' + name;
  } else {
    ws_.Project_Name.clear();
    ws_.Project_Path.clear();
  }
  showProjectLabels();
  // Set_Files runs after the path has changed, on the new project.
  ws_.Set_Files();
}

void TFKolvanoFirmWare::Show_Data_Map() {
  if (!windows_.dataMap) return;
  windows_.dataMap->showProject(ws_.Project_Path);
  execModal(windows_.dataMap);
}

void TFKolvanoFirmWare::Update_Device() {
  QString error;
  // The boot window opens only after the bank files were compiled and written, with Form_Type set
  // to 1.
  if (!compileAndWriteBankFiles(ws_.Project_Path, texts_, &error)) {
    messages_.error(error);
    return;
  }
  if (windows_.boot) {
    windows_.boot->Form_Type = 1;
    execModal(windows_.boot);
  }
}

void TFKolvanoFirmWare::FormClose() {
  QString error;
  // The window closes whether or not the save succeeds; a failure is only reported.
  if (!ws_.Save_Setting(&error))
    messages_.error(error + QStringLiteral("\n\nThe settings were not saved; the program ends."));
}

void TFKolvanoFirmWare::closeEvent(QCloseEvent* e) {
  FormClose();
  QWidget::closeEvent(e);
}

void TFKolvanoFirmWare::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  // painted_ makes firstPainted fire once. ConfiguratorWindows receives it through a queued
  // connection, so the windows are created after this paint has finished.
  if (!painted_) {
    painted_ = true;
    emit firstPainted();
  }
}

void TFKolvanoFirmWare::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!problemsShown_ && !startupProblems_.isEmpty()) {
    problemsShown_ = true;
    // The zero delay shows the warnings after the window has appeared. problemsShown_ limits them
    // to the first show.
    QTimer::singleShot(0, this, [this] {
      for (const QString& p : startupProblems_) messages_.warning(p);
    });
  }
}

bool TFKolvanoFirmWare::eventFilter(QObject* o, QEvent* e) {
  // Returning true consumes the release, so the label does nothing more with it.
  if (o == L_Torvel && e->type() == QEvent::MouseButtonRelease) {
    openUrl(Maker_Web_Server + Home_Page_Path);
    return true;
  }
  return QWidget::eventFilter(o, e);
}

}  // namespace kv
