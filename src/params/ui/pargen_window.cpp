#include "params/ui/pargen_window.h"

namespace kv {

TFParGen::TFParGen(QWidget* parent) : DialogFrame(parent) {
  setObjectName(QStringLiteral("TFParGen"));
  resize(460, 300);
  Set_Lang();
}

void TFParGen::Set_Lang() {}

}  // namespace kv
