#include "tables/ui/send_window.h"

#include "tables/frame_tables.h"
#include "tables/pgn_names.h"

namespace kv {

TFTransmitJ1939::TFTransmitJ1939(QWidget* parent)
    : FrameWindow(Config{"TFTransmitJ1939",
                         &sendLayout(),
                         2700,
                         2743,
                         QSize(800, 337),
                         {56, 70, 64, 104, 58, 64, 84, 66, 74, 88},
                         &Workspace::J1939_Send_Frames_File,
                         [](const QString& path, Table& t) { return readSendFile(path, t); },
                         ProjectFileKind::SendFrames,
                         serializeSendFile,
                         firstSendFailure,
                         sendWrittenRows,
                         snd::Priority,
                         1267,
                         1268,
                         64,
                         sendOutputBytes,
                         sendRowHint},
                  parent) {}

}  // namespace kv
