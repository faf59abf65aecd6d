#pragma once
// "Transmit J1939 Frames": the J1939 frames the converter sends, J1939_Send_Frames.xml.
#include "tables/ui/frame_window.h"

namespace kv {

class TFTransmitJ1939 : public FrameWindow {
  Q_OBJECT
 public:
  TFTransmitJ1939(Workspace& ws, const TextTable& texts, MessageService& messages, QWidget* parent = nullptr);
};

}  // namespace kv
