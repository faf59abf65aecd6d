#pragma once
#include "common/ui/dialog_frame.h"

namespace kv {

class TFSoftOptions : public DialogFrame {
  Q_OBJECT
 public:
  explicit TFSoftOptions(QWidget* parent = nullptr);
  void Set_Lang() override;

};

}  // namespace kv
