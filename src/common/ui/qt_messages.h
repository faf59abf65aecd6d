#pragma once
#include <functional>

#include <QString>

#include "common/messages.h"

class QWidget;

namespace kv {

// Message boxes of the toolkit, standing over the window the user works in. When a box closes,
// that window is made the active one again, so the keyboard goes on where the window puts the
// focus (a window that names a cell or a field in its message moves the focus there).
class QtMessageService : public MessageService {
 public:
  struct ButtonTexts {
    QString ok, yes, no;
  };

  void error(const QString& text) override;
  void warning(const QString& text) override;
  void information(const QString& text) override;
  bool question(const QString& text) override;

  // The caption of every box.
  QString title;
  // The captions of the buttons in the user's language, asked for each box; without it the
  // toolkit's own captions stay.
  std::function<ButtonTexts()> buttonTexts;

  // The window a box opens over: the modal window in front, else the active window.
  static QWidget* owner();

 private:
  // 0 = OK box with the given icon (1 critical, 2 warning, 3 information); returns true for Yes.
  bool show(int icon, const QString& text, bool askYesNo);
};

}  // namespace kv
