#pragma once
// The frame that the configurator's dialog windows share: a title panel 69 pixels high with the
// software code (large grey letters) and the window's title, the window's own content, and a
// bottom panel 40 pixels high with OK and Cancel (110 x 28 each).
#include <QDialog>

#include "common/ui/language_aware.h"

class QLabel;
class QPushButton;
class QWidget;

namespace kv {

class DialogFrame : public QDialog, public LanguageAware {
  Q_OBJECT
 public:
  explicit DialogFrame(QWidget* parent = nullptr);

  QLabel* L_SW_Code = nullptr;
  QLabel* L_SW_Desc = nullptr;
  QWidget* P_Title = nullptr;
  QWidget* P_Content = nullptr;  // the window's own controls go here
  QWidget* P_Buttons = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;

 protected:
  // Places OK and Cancel: at fixed left positions, or anchored to the right edge.
  void placeButtons(int okLeft, int cancelLeft);
  void anchorButtonsRight(int rightMargin = 16, int gap = 8);
  void resizeEvent(QResizeEvent* e) override;

 private:
  void layOut();
  int okLeft_ = -1, cancelLeft_ = -1;
  bool anchorRight_ = false;
  int rightMargin_ = 16, gap_ = 8;
};

}  // namespace kv
