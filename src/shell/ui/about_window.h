#pragma once
// The about box: software code, version and document code, and the maker's web address. Its
// texts are the window's own (English); a language switch does not change them.
#include <functional>

#include "common/ui/dialog_frame.h"

namespace kv {

class TFAbout : public DialogFrame {
  Q_OBJECT
 public:
  explicit TFAbout(QWidget* parent = nullptr);
  // Nothing to do: the box has fixed texts.
  void Set_Lang() override;
  void FormShow();
  // Opens the maker's home page (a click on the picture or the web address).
  void Label4Click();

  // How a web address is opened in the user's browser; tests replace it.
  std::function<void(const QString&)> openUrl;

  QLabel *Image2 = nullptr, *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
         *Label6 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr, *Label12 = nullptr;
  QPushButton* LbButton1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace kv
