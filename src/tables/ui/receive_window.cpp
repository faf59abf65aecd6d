#include "tables/ui/receive_window.h"

namespace kv {

TFReceiveJ1939::TFReceiveJ1939(QWidget* parent) : DialogFrame(parent) {
  setObjectName(QStringLiteral("TFReceiveJ1939"));
  resize(460, 300);
  Set_Lang();
}

void TFReceiveJ1939::Set_Lang() {}

}  // namespace kv
