/*
 * Builds the Transmit J1939 Frames window by handing FrameWindow a single Config: its layout,
 * title and delete-question texts, starting size, ten starting column widths, the workspace field
 * holding the file's path, and the functions that read, write, check and count that file's rows
 * and give each row's output bytes and hint.
 */
#include "tables/ui/send_window.h"

#include "tables/frame_tables.h"
#include "tables/pgn_names.h"
#include "text/text_ids.h"

namespace kv {

// The reader lambda holds `texts` by reference, so that text table must outlive the lambda.
TFTransmitJ1939::TFTransmitJ1939(Workspace& ws, const TextTable& texts, MessageService& messages, QWidget* parent)
    : FrameWindow(ws, texts, messages,
                  Config{"TFTransmitJ1939",
                         &sendLayout(),
                         Txt::TransmitJ1939Frames_2700,
                         Txt::AreYouSureToDelete_2743,
                         QSize(800, 337),
                         {56, 70, 64, 104, 58, 64, 84, 66, 74, 88},
                         &Workspace::J1939_Send_Frames_File,
                         [&texts](const QString& path, Table& t) { return readSendFile(path, t, texts); },
                         ProjectFileKind::SendFrames,
                         serializeSendFile,
                         firstSendFailure,
                         sendWrittenRows,
                         snd::Priority,
                         Txt::OutBytes,
                         Txt::BytesOfTheOutputArray,
                         64,
                         sendOutputBytes,
                         sendRowHint},
                  parent) {}

}  // namespace kv
