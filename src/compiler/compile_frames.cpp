// The frame step: the J1939 receive and send files into the two frame tables and their counters.
#include <QDir>

#include "common/xml.h"
#include "compiler/compile_text.h"
#include "compiler/compiler.h"
#include "tables/table_file.h"

namespace kv {

using namespace compile;

namespace {

// The rows of a frame file: the child elements of its root, at most one table's worth.
bool frameRows(const TextTable& texts, const xml::FlatXml& flat, ProjectFileKind kind, const QString& path,
               std::vector<xml::FlatNode>* rows, QString* error) {
  // Cleared first so a reused vector holds only this file's rows.
  rows->clear();
  const xml::FlatNode root = xml::FlatNode::root(flat);
  xml::forEachRow(root, [&](xml::FlatNode row, int) { rows->push_back(row); });
  const int limit = projectFileFormat(kind).rowLimit;
  // The build fails here if the frame table size ever differs from 512 records.
  static_assert(kFrameTableRecords == 512);
  if (rows->size() > size_t(limit)) {
    if (error)
      *error = tooManyRowsText(texts, QDir::toNativeSeparators(path), qstr(root.name()), int(rows->size()), limit);
    return false;
  }
  return true;
}

// exactlyY accepts only an upper-case "Y"; upperY also accepts "y" and other text whose upper case
// is "Y".
bool exactlyY(std::optional<std::string_view> v) { return v && *v == "Y"; }
bool upperY(std::optional<std::string_view> v) { return v && upperEquals(*v, "Y"); }

// A strict number: nothing when the attribute is missing or not a number.
std::optional<uint32_t> strict(std::optional<std::string_view> v) {
  // Unlike numberOr there is no fallback here; callers choose one with value_or.
  if (!v) return std::nullopt;
  auto n = readInt(*v);
  if (!n) return std::nullopt;
  return uint32_t(*n);
}

// The enumerators index kRxNames, so their order must match the names; RowAttributes::get takes
// these indices.
enum RxAttr { RxDP, RxPGN, RxSA, RxTP, RxTP_Start, RxTP_NByte, RxDelete, RxOnRequest, RxOnReq_Time };
constexpr std::array<std::string_view, 9> kRxNames = {"DP",       "PGN",    "SA",        "TP",        "TP_Start",
                                                      "TP_NByte", "Delete", "OnRequest", "OnReq_Time"};
enum TxAttr { TxPriority, TxDP, TxPGN, TxSA, TxTP_NByte, TxOn_Request, TxOn_Data_Change, TxOn_Timer, TxSendTimer };
constexpr std::array<std::string_view, 9> kTxNames = {
    "Priority", "DP", "PGN", "SA", "TP_NByte", "On_Request", "On_Data_Change", "On_Timer", "SendTimer"};

// One receive row into its frame, whose data start at `offset` of the input array.
void receiveFrame(const RowAttributes<9>& a, bool peerToPeer, uint32_t deleteTimeoutMs, uint32_t offset,
                  TJ1939_Frame& f) {
  uint32_t v = uint32_t(numberOr(a.get(RxDP), 0));
  v = uint32_t(numberOr(a.get(RxPGN), 0)) + v * 65536u;
  // Example: DP 1, PGN 0xFEF1, SA 0x20 gives 1, then 0xFEF1 + 0x10000 = 0x1FEF1, then 0x20 +
  // 0x1FEF100 = 0x1FEF120. With peer-to-peer the source address byte stays 0, giving 0x1FEF100.
  v = peerToPeer ? v * 256u : uint32_t(numberOr(a.get(RxSA), 0)) + v * 256u;
  f.ID = v;
  f.Send_Timer = 0;
  // Delete must be exactly "Y"; the time-out is the J1939_TIMEOUT of ParGen.xml already converted
  // to milliseconds.
  f.Timeout = exactlyY(a.get(RxDelete)) ? deleteTimeoutMs : 0;
  f.TP = exactlyY(a.get(RxTP)) ? 1 : 0;
  f.Data_Offset = uint16_t(offset);
  f.TP_Start = uint16_t(numberOr(a.get(RxTP_Start), 0));
  // A row without TP_NByte takes 8 data bytes, which is also how far the next frame's offset
  // moves.
  f.TP_NByte = uint16_t(numberOr(a.get(RxTP_NByte), 8));
  if (upperY(a.get(RxOnRequest))) f.Frame_Flags |= frame_flags::Rx_On_Request;
  f.OnReq_Time = uint32_t(numberOr(a.get(RxOnReq_Time), 0));
}

// One send row into its frame, whose data start at `offset` of the output array. Returns the
// byte count the row states, by which the array's size grows.
uint32_t sendFrame(const RowAttributes<9>& a, uint32_t offset, TJ1939_Frame& f) {
  uint32_t v = 0;
  if (auto p = strict(a.get(TxPriority))) v += *p;
  v = strict(a.get(TxDP)).value_or(0) + v * 4u;
  v = strict(a.get(TxPGN)).value_or(0) + v * 65536u;
  // Example: Priority 6, DP 0, PGN 0xF004, SA 0 gives 6, then 24, then 0xF004 + 24 × 0x10000 =
  // 0x18F004, then 0x18F00400.
  v = strict(a.get(TxSA)).value_or(0) + v * 256u;
  f.ID = v;
  f.Send_Timer = 0;
  f.Frame_Flags = frame_flags::Tx_Always;
  if (upperY(a.get(TxOn_Request))) f.Frame_Flags |= frame_flags::Tx_On_Request;
  if (upperY(a.get(TxOn_Data_Change))) f.Frame_Flags |= frame_flags::Tx_On_Data_Change;
  if (upperY(a.get(TxOn_Timer))) {
    f.Frame_Flags |= frame_flags::Tx_On_Timer;
    // The send timer is only taken when On_Timer is set; otherwise it stays 0.
    f.Send_Timer = strict(a.get(TxSendTimer)).value_or(0);
  }
  const int32_t n = numberOr(a.get(TxTP_NByte), 8);
  // More than 8 bytes marks a transport-protocol frame. For example, 20 bytes sets TP and moves
  // the next frame's offset by 20.
  f.TP = n > 8 ? 1 : 0;
  f.Data_Offset = uint16_t(offset);
  f.TP_Start = 0;
  f.TP_NByte = uint16_t(n);
  return uint32_t(n);
}

}  // namespace

// Rows fill the frame tables from index 0, and each frame's data start where the previous frame's
// bytes end. For example, byte counts 8, 20 and 8 give offsets 0, 8 and 28 and a data size of 36.
// A missing file leaves that direction's size and count at 0.
bool ConfigurationCompiler::Compile_Frames(QString* error) {
  param.setU32(pb::Rx_Table_Add, kRxTableDeviceAddress);
  param.setU32(pb::Tx_Table_Add, kTxTableDeviceAddress);

  uint32_t rxOffset = 0, rxCount = 0;
  // failedFile is set to the file about to be loaded, before any call for it that can fail.
  failedFile = ProjectFileKind::ReceiveFrames;
  std::shared_ptr<const ProjectXml> rx;
  bool present = false;
  if (!load(ProjectFileKind::ReceiveFrames, &rx, &present, error, ProjectXmlForm::Flat)) return false;
  if (present) {
    std::vector<xml::FlatNode> rows;
    if (!frameRows(texts(), flatOf(*rx), ProjectFileKind::ReceiveFrames, files.J1939_Rec_Frames_File, &rows, error))
      return false;
    // Peer-to-peer is bit 0 of J1939_Options. That bit and deleteTimeoutMs are both written by
    // Compile_Parameters, so its results count here only if it ran earlier.
    const bool peerToPeer = param.u32(pb::J1939_Options) & 1;
    for (size_t r = 0; r < rows.size(); ++r) {
      receiveFrame(RowAttributes(rows[r], kRxNames), peerToPeer, deleteTimeoutMs, rxOffset, frames.rx[r]);
      rxOffset += frames.rx[r].TP_NByte;
    }
    rxCount = uint32_t(rows.size());
  }
  param.setU32(pb::Rx_Data_Size, rxOffset);
  param.setU32(pb::Rx_Frame_Count, rxCount);

  uint32_t txOffset = 0, txCount = 0;
  failedFile = ProjectFileKind::SendFrames;
  std::shared_ptr<const ProjectXml> tx;
  // load sets `present` anew for the send file.
  if (!load(ProjectFileKind::SendFrames, &tx, &present, error, ProjectXmlForm::Flat)) return false;
  if (present) {
    std::vector<xml::FlatNode> rows;
    if (!frameRows(texts(), flatOf(*tx), ProjectFileKind::SendFrames, files.J1939_Send_Frames_File, &rows, error))
      return false;
    for (size_t r = 0; r < rows.size(); ++r) {
      txOffset += sendFrame(RowAttributes(rows[r], kTxNames), txOffset, frames.tx[r]);
    }
    txCount = uint32_t(rows.size());
  }
  param.setU32(pb::Tx_Data_Size, txOffset);
  param.setU32(pb::Tx_Frame_Count, txCount);
  return true;
}

}  // namespace kv
