#pragma once
// "Receive J1939 Frames": the J1939 parameter groups the converter captures, J1939_Rec_Frames.xml.
#include "tables/ui/frame_window.h"

namespace kv {

class TFReceiveJ1939 : public FrameWindow {
  Q_OBJECT
 public:
  TFReceiveJ1939(Workspace& ws, const TextTable& texts, MessageService& messages, QWidget* parent = nullptr);
};

}  // namespace kv
