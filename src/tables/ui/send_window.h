#pragma once
#include "common/ui/dialog_frame.h"

namespace kv {

class TFTransmitJ1939 : public DialogFrame {
  Q_OBJECT
 public:
  explicit TFTransmitJ1939(QWidget* parent = nullptr);
  void Set_Lang() override;

};

}  // namespace kv
