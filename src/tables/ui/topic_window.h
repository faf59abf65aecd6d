#pragma once
#include "common/ui/dialog_frame.h"

namespace kv {

class TFMQTT_Set_Topic : public DialogFrame {
  Q_OBJECT
 public:
  explicit TFMQTT_Set_Topic(QWidget* parent = nullptr);
  void Set_Lang() override;

};

}  // namespace kv
