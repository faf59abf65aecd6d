#include "tables/ui/send_window.h"

namespace kv {

TFTransmitJ1939::TFTransmitJ1939(QWidget* parent) : DialogFrame(parent) {
  setObjectName(QStringLiteral("TFTransmitJ1939"));
  resize(460, 300);
  Set_Lang();
}

void TFTransmitJ1939::Set_Lang() {}

}  // namespace kv
