#pragma once
// "Set Template": the editor of one template cell of the topic window, with the keyword list.
#include "common/ui/dialog_frame.h"

class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTableWidget;

namespace kv {

class TextTable;

class TFTopicTemplate : public DialogFrame {
  Q_OBJECT
 public:
  explicit TFTopicTemplate(const TextTable& texts, QWidget* parent = nullptr);
  void Set_Lang() override;

  // Set by the caller before each show.
  bool TopicTemplate = true;  // a template cell (false: a topic cell)
  int Working_Mode = 1;
  int Pub_Sub = 0;  // 0 publish table, 1 subscribe table

  // Caption and description by TopicTemplate, the keyword list, the focus. Runs on every show.
  void FormShow();
  // Fills the keyword grid, one row per keyword (one empty row when there is none).
  void Laod_Keywords(const QStringList& keywords = {}, const QStringList& descriptions = {});

  // The text box's text with every line break as CR LF, and the reverse.
  QString templateText() const;
  void setTemplateText(const QString& text);

  QPlainTextEdit* RE_TopicTemplate = nullptr;
  QSplitter* Splitter = nullptr;
  QLabel* L_Keywords = nullptr;
  QTableWidget* ASG_Keywords = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const TextTable& texts_;
};

}  // namespace kv
