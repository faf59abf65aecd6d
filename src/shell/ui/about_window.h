#pragma once
#include "common/ui/dialog_frame.h"

namespace kv {

class TFAbout : public DialogFrame {
  Q_OBJECT
 public:
  explicit TFAbout(QWidget* parent = nullptr);
  void Set_Lang() override;

};

}  // namespace kv
