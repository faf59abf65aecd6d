/*
 * Works out which bytes of the converter's input and output arrays each frame row and each topic
 * row covers, and which of them meet. frameBytes lays the receive or send rows end to end from
 * byte 0. publishReadBytes and subscribeWrittenBytes give one topic row's span. publishSources and
 * subscribeTakers intersect that span with a frame list through linked. They also add a message
 * for bytes that no frame row covers. The frame lists are built once by the caller and passed in
 * for every topic row.
 */
#include "compiler/array_links.h"

#include <algorithm>

#include "common/intreader.h"
#include "compiler/marker_scan.h"
#include "text/text_ids.h"
#include "tables/frame_tables.h"
#include "tables/layouts.h"
#include "tables/topic_table.h"

namespace kv {

namespace {

// Each row starts where the previous row's bytes ended, and rows of zero bytes take no place. For
// example, counts 8, 0 and 3 give row 1 [0,8) and row 3 [8,11), and row 2 is left out.
std::vector<FrameBytes> frameBytes(const Table& t, int rows, int nbyte, int pgn, int sa, int mnemonic, bool count16) {
  std::vector<FrameBytes> out;
  qint64 offset = 0;
  for (int r = 1; r <= rows; ++r) {
    // A cell that gives no number is read with the fallback 8 handed to readIntOr.
    const int32_t n = readIntOr(t.cell(r, nbyte), 8);
    // The receive step keeps each row's count in 16 bits, as the byte column shows it.
    const qint64 count = count16 ? qint64(uint16_t(n)) : qint64(n);
    if (count > 0)
      out.push_back({r,
                     {offset, offset + count},
                     t.cell(r, pgn).trimmed(),
                     t.cell(r, sa).trimmed(),
                     t.cell(r, mnemonic).trimmed()});
    offset += count;
  }
  return out;
}

// The end is exclusive, so the span [8,11) is shown as "8-10".
QString range(ByteSpan s) { return QStringLiteral("%1-%2").arg(s.begin).arg(s.end - 1); }

// "PGN 61444 SA 0 EEC1"
QString frameName(const TextTable& texts, const FrameBytes& f) {
  QString name = texts.at(Txt::PgnAndSourceAddress).arg(f.pgn, f.sa);
  if (!f.mnemonic.isEmpty()) name += u' ' + f.mnemonic;
  return name;
}

// The frame rows meeting `bytes`, in short and one per line.
ArrayLink linked(const TextTable& texts, ByteSpan bytes, const std::vector<FrameBytes>& frames, int rowText) {
  ArrayLink link;
  QStringList names, lines;
  for (const FrameBytes& f : frames) {
    // Spans are half-open, so [0,8) and [8,11) touch but do not meet.
    if (f.bytes.end <= bytes.begin || f.bytes.begin >= bytes.end) continue;
    names << frameName(texts, f);
    lines << texts.at(rowText).arg(f.row).arg(range(f.bytes), frameName(texts, f));
  }
  link.text = names.join(QStringLiteral("; "));
  link.hint = lines.join(u'\n');
  return link;
}

}  // namespace

std::vector<FrameBytes> receiveFrameBytes(const Table& t) {
  return frameBytes(t, receiveActiveRows(t), rec::TP_NByte, rec::PGN, rec::SA, rec::Mnemonic, true);
}

std::vector<FrameBytes> sendFrameBytes(const Table& t) {
  return frameBytes(t, sendWrittenRows(t), snd::TP_NByte, snd::PGN, snd::SA, snd::Mnemonic, false);
}

std::optional<ByteSpan> publishReadBytes(const Table& t, int row, int fileRows) {
  if (fileRows < 0) fileRows = t.activeRows(pub::Topic, true);
  if (row < 1 || row > fileRows) return std::nullopt;
  // Dimension falls back to 4 and is kept in 16 bits. Position falls back to 0 and is kept in 32
  // bits.
  const qint64 length = uint16_t(readIntOr(t.cell(row, pub::Dimension), 4));
  const qint64 position = uint32_t(readIntOr(t.cell(row, pub::Position), 0));
  if (length == 0) return std::nullopt;
  return ByteSpan{position, position + length};
}

std::optional<ByteSpan> subscribeWrittenBytes(const Table& t, int row, int fileRows) {
  if (fileRows < 0) fileRows = t.activeRows(sub::Topic, true);
  if (row < 1 || row > fileRows) return std::nullopt;
  qint64 length = uint32_t(readIntOr(t.cell(row, sub::Dimension), 4));
  qint64 position = uint32_t(readIntOr(t.cell(row, sub::Position), 0));
  // Markers in the template say where the value goes, whatever Position and Dimension hold.
  if (const auto markers = scanMarkers(t.cell(row, sub::Template).toUtf8())) {
    position = markers->position;
    length = markers->length;
  }
  if (length == 0) return std::nullopt;
  return ByteSpan{position, position + length};
}

ArrayLink publishSources(const TextTable& texts, const Table& t, int row, const std::vector<FrameBytes>& receive,
                         int fileRows) {
  const std::optional<ByteSpan> bytes = publishReadBytes(t, row, fileRows);
  if (!bytes) return {};
  ArrayLink link = linked(texts, *bytes, receive, Txt::ReceiveRowBytes);
  // The receive rows fill the input array from its first byte on, without gaps.
  const qint64 filled = std::min<qint64>(receive.empty() ? 0 : receive.back().bytes.end, Byte_IN);
  if (bytes->end > filled) {
    link.warning = true;
    const ByteSpan empty{std::max(bytes->begin, filled), bytes->end};
    // The short text is replaced only when no receive row met the span. The hint always gets the
    // unfilled range appended on its own line.
    if (link.text.isEmpty()) link.text = texts.at(Txt::BytesNotFilled).arg(range(empty));
    if (!link.hint.isEmpty()) link.hint += u'\n';
    link.hint += texts.at(Txt::BytesFilledByNoReceiveRow).arg(range(empty));
  }
  return link;
}

ArrayLink subscribeTakers(const TextTable& texts, const Table& t, int row, const std::vector<FrameBytes>& send,
                          int fileRows) {
  const std::optional<ByteSpan> bytes = subscribeWrittenBytes(t, row, fileRows);
  if (!bytes) return {};
  ArrayLink link = linked(texts, *bytes, send, Txt::SendRowBytes);
  // A subscribe row that meets no send row shows the same message in the cell and the hint. The
  // warning flag stays false.
  if (link.text.isEmpty()) link.text = link.hint = texts.at(Txt::BytesTakenByNoSendRow).arg(range(*bytes));
  return link;
}

}  // namespace kv
