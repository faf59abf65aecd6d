#include "update/ui/boot_window.h"

namespace kv {

TFBoot::TFBoot(QWidget* parent) : DialogFrame(parent) {
  setObjectName(QStringLiteral("TFBoot"));
  resize(460, 300);
  Set_Lang();
}

void TFBoot::Set_Lang() {}

}  // namespace kv
