#pragma once
#include "common/ui/dialog_frame.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace kv {

class MessageService;
class TextTable;
struct Workspace;

// "Create New Configuration": asks for a name, creates the project folder and makes it active.
class TFNew_Project : public DialogFrame {
  Q_OBJECT
 public:
  TFNew_Project(Workspace& ws, const TextTable& texts, MessageService& messages, QWidget* parent = nullptr);
  void Set_Lang() override;
  // OK: checks the name, creates the project; closes with OK only when it was created.
  void Btn_OKClick();

  QLabel* Label1 = nullptr;
  QLineEdit* E_New_Proj = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  Workspace& ws_;
  const TextTable& texts_;
  MessageService& messages_;
};

// "Open Configuration": lists the project folders and returns the chosen name.
class TFOpenConf : public DialogFrame {
  Q_OBJECT
 public:
  TFOpenConf(Workspace& ws, const TextTable& texts, QWidget* parent = nullptr);
  void Set_Lang() override;
  void Load_Existing_Configuration();
  void Search_Open_Conf();

  QLabel* Label1 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QLabel* L_No_Projects = nullptr;  // shown over the empty list
  QString Name_Conf;                // the chosen name; empty when the list is empty

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  Workspace& ws_;
  const TextTable& texts_;
};

}  // namespace kv
