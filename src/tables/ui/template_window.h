#pragma once
#include "common/ui/dialog_frame.h"

namespace kv {

class TFTopicTemplate : public DialogFrame {
  Q_OBJECT
 public:
  explicit TFTopicTemplate(QWidget* parent = nullptr);
  void Set_Lang() override;

};

}  // namespace kv
