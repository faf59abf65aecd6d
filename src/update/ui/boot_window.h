#pragma once
#include "common/ui/dialog_frame.h"

namespace kv {

class TFBoot : public DialogFrame {
  Q_OBJECT
 public:
  explicit TFBoot(QWidget* parent = nullptr);
  void Set_Lang() override;
  // 1: update over the network (the only form of this model).
  int Form_Type = 1;
  // The read-back choice: on at start, kept until the program ends.
  bool Read_Back = true;
};

}  // namespace kv
