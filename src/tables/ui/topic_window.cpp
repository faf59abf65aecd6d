#include "tables/ui/topic_window.h"

namespace kv {

TFMQTT_Set_Topic::TFMQTT_Set_Topic(QWidget* parent) : DialogFrame(parent) {
  setObjectName(QStringLiteral("TFMQTT_Set_Topic"));
  resize(460, 300);
  Set_Lang();
}

void TFMQTT_Set_Topic::Set_Lang() {}

}  // namespace kv
