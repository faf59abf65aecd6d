#include "shell/ui/about_window.h"

namespace kv {

TFAbout::TFAbout(QWidget* parent) : DialogFrame(parent) {
  setObjectName(QStringLiteral("TFAbout"));
  resize(460, 300);
  Set_Lang();
}

void TFAbout::Set_Lang() {}

}  // namespace kv
