#pragma once
#include "common/ui/dialog_frame.h"

namespace kv {

class TFParGen : public DialogFrame {
  Q_OBJECT
 public:
  explicit TFParGen(QWidget* parent = nullptr);
  void Set_Lang() override;

};

}  // namespace kv
