#pragma once
// The configurator's main window: the header, the numbered steps of this converter model and the
// step dispatch.
#include <functional>

#include <QWidget>

#include "common/ui/language_aware.h"
#include "common/ui/pictures.h"

class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace kv {

class MessageService;
class TextTable;
struct Workspace;
class TFParGen;
class TFNew_Project;
class TFOpenConf;
class TFAbout;
class TFSoftOptions;
class TFMQTT_Set_Topic;
class TFBoot;
class TFTopicTemplate;
class TFReceiveJ1939;
class TFTransmitJ1939;
class TFDataMap;
class VersionCheck;

class TFKolvanoFirmWare : public QWidget, public LanguageAware {
  Q_OBJECT
 public:
  // The windows that the main window opens, created once at start-up after the main window.
  struct Windows {
    TFParGen* parGen = nullptr;
    TFNew_Project* newProject = nullptr;
    TFOpenConf* openConf = nullptr;
    TFAbout* about = nullptr;
    TFSoftOptions* options = nullptr;
    TFMQTT_Set_Topic* topics = nullptr;
    TFBoot* boot = nullptr;
    TFTopicTemplate* topicTemplate = nullptr;
    TFReceiveJ1939* receive = nullptr;
    TFTransmitJ1939* send = nullptr;
    TFDataMap* dataMap = nullptr;
  };

  // FormCreate: prepares the workspace in `exePath`, reads the settings, builds `texts` (the
  // program's text table) in the settings' language. Messages go to `messages`.
  TFKolvanoFirmWare(Workspace& ws, TextTable& texts, MessageService& messages, const QString& exePath,
                    QWidget* parent = nullptr);
  void setWindows(const Windows& w) { windows_ = w; }
  const Windows& windows() const { return windows_; }

  void Set_Lang() override;
  // Gives every window its texts again after a language switch.
  void Change_Language();
  // The shared handler of every button of the window.
  void Btn_Click(QPushButton* button);
  void Create_New_Project();
  void Open_Project();
  void Update_Device();
  // Shows the data map of the active project.
  void Show_Data_Map();
  // Enables the update-check timer exactly when both Internet switches are on.
  void applyTimerRule();
  // Problems met while starting (a settings or language file that could not be used); shown once
  // the window is up.
  QStringList startupProblems() const { return startupProblems_; }

  // How a window is shown modally; tests replace it so that nothing blocks.
  std::function<int(QDialog*)> execModal;
  // Makes sure the other windows exist before a button needs one (set by the start-up).
  std::function<void()> ensureWindows;
  // How a web address is opened in the user's browser; tests replace it.
  std::function<void(const QString&)> openUrl;

  // Controls (object names as in the window's description).
  QLabel *L_SW_Code, *L_SW_Desc, *L_Begin, *L_Name_Conf, *L_Name_Conf_L2, *L_Torvel, *LL_Update;
  QLabel* L_Step[8];
  QFrame *Shape1, *Shape2;
  QPushButton *Btn_Info, *Btn_Opz, *Btn_Close;
  QPushButton *Btn_New, *Btn_Open, *Btn_Prm_Gen, *Btn_MQTT_Set_Topic, *Btn_CAN_Rec_Frame, *Btn_CAN_Send_Frame,
      *Btn_CreateBin;
  // Beside the steps: the data map of the active project (enabled while there is one).
  QPushButton* Btn_Data_Map;
  QTimer* Timer_Update;
  // Where LL_Update leads; set by the version check.
  QString Update_Link;
  // The periodic version check: each tick stops the timer and asks in the background; the
  // answer shows or hides LL_Update and sets the timer again, two hours on.
  VersionCheck* Update_Check = nullptr;
  void Timer_UpdateTimer();

 signals:
  // Emitted by Timer_Update (the version check hooks in here).
  void updateCheckDue();
  // Emitted once, after the window's first paint.
  void firstPainted();

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  // The steps of the constructor; the start-up without windows is startWorkspace().
  void buildHeader();
  void buildSteps();
  void buildUpdateCheck();
  QPushButton* makeStepButton(const char* name, int left, int top, pictures::Picture pic);
  QPushButton* makeHeaderButton(const char* name, int left, pictures::Picture pic);
  void showProjectLabels();
  void FormClose();

  Workspace& ws_;
  TextTable& texts_;
  MessageService& messages_;
  Windows windows_;
  QStringList startupProblems_;
  bool problemsShown_ = false;
  bool painted_ = false;
};

}  // namespace kv
