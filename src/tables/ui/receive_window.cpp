/*
 * Builds the Receive J1939 Frames window by handing FrameWindow a single Config: its layout, title
 * and delete-question texts, starting size, ten starting column widths, the workspace field
 * holding the file's path, and the functions that read, write, check and count that file's rows
 * and give each row's input bytes and hint.
 */
#include "tables/ui/receive_window.h"

#include "tables/frame_tables.h"
#include "tables/pgn_names.h"
#include "text/text_ids.h"

namespace kv {

// The reader lambda holds `texts` by reference, so that text table must outlive the lambda.
TFReceiveJ1939::TFReceiveJ1939(Workspace& ws, const TextTable& texts, MessageService& messages, QWidget* parent)
    : FrameWindow(ws, texts, messages,
                  Config{"TFReceiveJ1939",
                         &receiveLayout(),
                         Txt::ReceiveJ1939Frames_2600,
                         Txt::AreYouSureToDelete_2647,
                         QSize(876, 337),
                         {64, 64, 104, 118, 73, 58, 84, 80, 68, 86},
                         &Workspace::J1939_Rec_Frames_File,
                         [&texts](const QString& path, Table& t) { return readReceiveFile(path, t, texts); },
                         ProjectFileKind::ReceiveFrames,
                         serializeReceiveFile,
                         firstReceiveFailure,
                         receiveActiveRows,
                         rec::PGN,
                         Txt::InBytes,
                         Txt::BytesOfTheInputArray,
                         64,
                         receiveInputBytes,
                         receiveRowHint},
                  parent) {}

}  // namespace kv
