#pragma once
// "Software Options": the language of the program, the Internet switches with the version check,
// and two behaviours of the data tables.
#include <functional>

#include <QStringList>

#include "common/ui/dialog_frame.h"

class QCheckBox;
class QTabWidget;

namespace kv {

class MessageService;
class TextTable;
struct Workspace;
class VersionCheck;

class TFSoftOptions : public DialogFrame {
  Q_OBJECT
 public:
  // The window edits `ws`; a language chosen here replaces the texts of `texts` in place, so
  // every window that reads that table shows the new language.
  TFSoftOptions(Workspace& ws, TextTable& texts, MessageService& messages, QWidget* parent = nullptr);

  void Set_Lang() override;
  // Runs each time the window is shown: starts from the shared state.
  void FormShow();
  void Create_Lang_List();
  void Update_Lang_Page(int Num_Page);
  void Btn_NextClick(QPushButton* button);
  // Slot k (1 to 6) of the page on show was clicked.
  void LangClick(int slot);
  void Update_CheckBox();
  void Btn_Check_UpdateClick();
  void Btn_OKClick();

  // Gives every window of the program its texts again (the main window's Change_Language).
  std::function<void()> Change_Language;
  // How a web address is opened in the user's browser; tests replace it.
  std::function<void(const QString&)> openUrl;

  int Show_Page = 1;
  QStringList SL_Languages;  // file names of the languages found, sorted
  QString Language_In_Use;   // becomes the workspace's language on OK only

  // Controls (object names as in the window's description).
  QTabWidget* PC_Options = nullptr;
  QWidget *TS_Language = nullptr, *TS_Con_Options = nullptr, *TS_Soft_Settings = nullptr;
  QLabel *L_Sel_Lang = nullptr, *L_Page_Lang = nullptr, *L_No_Lang = nullptr;
  QLabel* I_L[6] = {};
  QLabel* L_L[6] = {};
  QPushButton *Btn_Prev = nullptr, *Btn_Next = nullptr;
  QCheckBox *CB_En_Con = nullptr, *CB_Update = nullptr;
  QPushButton* Btn_Check_Update = nullptr;
  QLabel* LL_Check_Update = nullptr;
  QCheckBox *CB_Soft_Set_Jump_Table = nullptr, *CB_DoubleClick_Auto_Size = nullptr;
  // The manual version check.
  VersionCheck* Version_Check = nullptr;

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  enum class CheckResult { None, Running, Newer, NotNewer, Unreachable };
  // The steps of the constructor: one tab page each, then the manual version check.
  void buildLanguagePage();
  void buildConnectionPage();
  void buildSettingsPage();
  void connectVersionCheck();
  void showPageLabels();
  void showCheckResult();

  Workspace& ws_;
  TextTable& texts_;
  MessageService& messages_;
  CheckResult checkResult_ = CheckResult::None;
};

}  // namespace kv
