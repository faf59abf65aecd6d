#include "tables/ui/template_window.h"

namespace kv {

TFTopicTemplate::TFTopicTemplate(QWidget* parent) : DialogFrame(parent) {
  setObjectName(QStringLiteral("TFTopicTemplate"));
  resize(460, 300);
  Set_Lang();
}

void TFTopicTemplate::Set_Lang() {}

}  // namespace kv
