#include "shell/ui/options_window.h"

namespace kv {

TFSoftOptions::TFSoftOptions(QWidget* parent) : DialogFrame(parent) {
  setObjectName(QStringLiteral("TFSoftOptions"));
  resize(460, 300);
  Set_Lang();
}

void TFSoftOptions::Set_Lang() {}

}  // namespace kv
