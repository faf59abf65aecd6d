/*
 * Loads, saves and checks the receive and send frame tables. Reading goes through readFrameFile,
 * which fills a Table from the rows of the XML file and hands back the parsed document. The send
 * reader then revisits that same document to fill count defaults and the three trigger columns.
 * Writing serializes the leading rows under a fixed root name and writes the bytes atomically,
 * after refusing a path that linkOutsideItsFolder reports. Checking walks the rows top to bottom
 * with walkReceive or walkSend, pushing failures into a FailureSink; first() and all() differ only
 * in the sink they build, and a walker returns as soon as the sink's add reports true.
 */
#include "tables/frame_tables.h"

#include <QDir>
#include <QFileInfo>

#include "common/path_guard.h"
#include "common/atomicfile.h"
#include "common/intreader.h"
#include "common/xml.h"
#include "tables/check_message.h"
#include "text/text_ids.h"

namespace kv {

namespace {

// Both bounds are inclusive: inRange(255, 0, 255) is true and inRange(256, 0, 255) is false.
bool inRange(qint64 v, qint64 lo, qint64 hi) { return v >= lo && v <= hi; }
qint64 number(const Table& t, int r, int c) { return cellNumber(t.cell(r, c)); }

// Loads the rows under the root of a frame file into `t`; `xml` keeps the document.
LoadReport readFrameFile(const QString& path, ProjectFileKind kind, Table& t, ProjectXml& xml, const TextTable& texts) {
  LoadReport report;
  loadTableFile(path, kind, xml, report);
  const xml::FlatNode root = xml.flatRoot();
  // With no root the table is emptied, so no rows from an earlier load stay behind next to the new
  // report.
  if (!root) {
    t.clear();
    return report;
  }
  const std::string_view name = root.name();
  readRows(root, t, QDir::toNativeSeparators(path), QString::fromUtf8(name.data(), qsizetype(name.size())), report,
           texts);
  return report;
}

QByteArray serializeFrames(const char* rootName, const Table& t, int rows) {
  std::string out;
  // The reserve is only an estimate, 128 bytes plus 256 per row (10 rows reserve 2688); the string
  // still grows for longer rows. Only the first `rows` rows are written, so nothing below that
  // count reaches the file.
  out.reserve(128 + 256 * size_t(rows));
  appendRowsXml(out, rootName, t, rows);
  appendVersionComment(out);
  return QByteArray(out.data(), qsizetype(out.size()));
}

// Each walker prefixes its row failures with its own text id, so receive and send messages are
// worded from separate entries.
constexpr int kReceivePrefix = Txt::ErrorInRow_2635;  // "Error in row "
constexpr int kSendPrefix = Txt::ErrorInRow_2735;     // "Error in row "

// Each check is written as `bad && fail(...)`, so fail() runs only for a bad cell, and a true
// result from the sink ends the walk. `total` sums the byte counts of the rows checked so far and
// is compared with NUM_BYTE_IN after every row.
void walkReceive(const Table& t, FailureSink& sink) {
  qint64 total = 0;
  bool totalReported = false;
  const int rows = receiveActiveRows(t);
  auto fail = [&](int r, int c, int text) { return sink.add(rowFailure(kReceivePrefix, r, c, text)); };
  for (int r = 1; r <= rows; ++r) {
    // unstorableCell runs before the other checks of each row; when it yields a failure, the sink
    // decides whether the walk ends.
    if (auto f = unstorableCell(t, kReceivePrefix, r, sink); f && sink.add(*f)) return;
    if (t.cell(r, rec::DP).isEmpty() && fail(r, rec::DP, Txt::DataPageMustBe0_2636)) return;
    // Receive PGNs are limited to 0..0xFFFF, while walkSend accepts up to 0x1FFFF.
    if (!inRange(number(t, r, rec::PGN), 0, 0xFFFF) && fail(r, rec::PGN, Txt::PGNMustBeBetween0x0000)) return;
    if (!inRange(number(t, r, rec::SA), 0, 255) && fail(r, rec::SA, Txt::SourceAddressMustBeBetween_2638)) return;

    const qint64 start = number(t, r, rec::TP_Start);
    const qint64 count = number(t, r, rec::TP_NByte);
    // Transport-protocol rows: both start and start+count must stay within kMaxTpBytes (1785).
    // Start 1700 with count 100 ends at 1800 and fails on TP_NByte. A non-negative count is added
    // to `total` before that check, so an over-long row still counts toward the byte total.
    if (t.cell(r, rec::TP) == u"Y") {
      if (!inRange(start, 0, kMaxTpBytes) && fail(r, rec::TP_Start, Txt::StartByteMustBeBetween)) return;
      if (count >= 0) total += count;
      if ((count < 0 || start + count > kMaxTpBytes) && fail(r, rec::TP_NByte, Txt::StartBytePlusNumberBytes)) return;
    } else {
      const bool noStart = isBlank(t.cell(r, rec::TP_Start));
      const bool noCount = isBlank(t.cell(r, rec::TP_NByte));
      // Outside the transport protocol, start and count must be both blank or both filled; the
      // failure is placed on the blank one.
      if (noStart != noCount) {
        if (fail(r, noStart ? rec::TP_Start : rec::TP_NByte, Txt::StartByteAndNumberBytes)) return;
      } else if (!noStart) {
        // A single frame carries at most 8 data bytes, counted from byte 0.
        if (!inRange(start, 0, 7) && fail(r, rec::TP_Start, Txt::TheStartByteMustBe)) return;
        if (!inRange(count, 1, 8) && fail(r, rec::TP_NByte, Txt::TheNumberBytesMustBe)) return;
        if (inRange(count, 1, 8)) total += count;
        // Start 6 with count 3 ends at byte 9 of 8 and fails; start 5 with count 3 fits exactly.
        if (start + count > 8 && fail(r, rec::TP_NByte, Txt::TheNumberBytesPlusStart)) return;
      }
    }
    // The total is reported once, at the row where it first passes the limit: rows of 1000 and 500
    // bytes reach 1500 at row 2, and later rows raise no second total failure.
    if (total > NUM_BYTE_IN && !totalReported) {
      totalReported = true;
      if (sink.add(totalFailure(r, rec::TP_NByte, Txt::ErrorTooManyBytesOf_2645, NUM_BYTE_IN))) return;
    }
    // The request interval is checked only for rows ticked On Request, and must be 2..10000000
    // inclusive.
    if (t.cell(r, rec::OnRequest) == u"Y" && !inRange(number(t, r, rec::OnReq_Time), 2, 10000000) &&
        fail(r, rec::OnReq_Time, Txt::TimeMsMustBeBetween))
      return;
  }
}

// Same scheme as walkReceive, but over sendCheckedRows, so a row with a PGN and no Priority is
// still checked. Every row's TP_NByte must be 1..NUM_BYTE_OUT, and only counts in that range are
// added to `total`.
void walkSend(const Table& t, FailureSink& sink) {
  qint64 total = 0;
  bool totalReported = false;
  const int rows = sendCheckedRows(t);
  // The optional number travels with the failure; the count check passes the limit NUM_BYTE_OUT
  // through it.
  auto fail = [&](int r, int c, int text, std::optional<qint64> n = std::nullopt) {
    return sink.add(rowFailure(kSendPrefix, r, c, text, n));
  };
  for (int r = 1; r <= rows; ++r) {
    if (auto f = unstorableCell(t, kSendPrefix, r, sink); f && sink.add(*f)) return;
    if (!inRange(number(t, r, snd::Priority), 0, 7) && fail(r, snd::Priority, Txt::PriorityMustBeBetween0)) return;
    if (t.cell(r, snd::DP).isEmpty() && fail(r, snd::DP, Txt::DataPageMustBe0_2737)) return;
    if (!inRange(number(t, r, snd::PGN), 0, 0x1FFFF) && fail(r, snd::PGN, Txt::PGNMustBeBetween0x00000)) return;
    if (!inRange(number(t, r, snd::SA), 0, 255) && fail(r, snd::SA, Txt::SourceAddressMustBeBetween_2739)) return;
    const qint64 count = number(t, r, snd::TP_NByte);
    if (inRange(count, 1, NUM_BYTE_OUT)) total += count;
    else if (fail(r, snd::TP_NByte, Txt::NumByteMustBeBetween, NUM_BYTE_OUT)) return;
    if (total > NUM_BYTE_OUT && !totalReported) {
      totalReported = true;
      if (sink.add(totalFailure(r, snd::TP_NByte, Txt::ErrorTooManyBytesOf_2741, NUM_BYTE_OUT))) return;
    }
    // The timer is checked only when On_Timer is ticked, and must be 1..65535.
    if (t.cell(r, snd::On_Timer) == u"Y" && !inRange(number(t, r, snd::SendTimer), 1, 65535) &&
        fail(r, snd::SendTimer, Txt::SendTimerMustBeBetween))
      return;
  }
}

// Builds a sink whose first field is true, runs the walker and returns the first failure it
// recorded, or nothing for a table that passes every check.
std::optional<CheckFailure> first(void (*walk)(const Table&, FailureSink&), const Table& t) {
  FailureSink sink{true, {}};
  walk(t, sink);
  if (sink.found.empty()) return std::nullopt;
  return sink.found.front();
}

// Collects everything the walker records, with the sink's first field false and
// `fromWellFormedFile` handed to it as its third field.
std::vector<CheckFailure> all(void (*walk)(const Table&, FailureSink&), const Table& t, bool fromWellFormedFile) {
  FailureSink sink{false, {}, fromWellFormedFile};
  walk(t, sink);
  return sink.found;
}

}  // namespace

// ---- receive ----

int receiveActiveRows(const Table& t) { return t.activeRows(rec::PGN, false); }

LoadReport readReceiveFile(const QString& path, Table& t, const TextTable& texts, std::shared_ptr<ProjectXml>* kept) {
  auto xml = std::make_shared<ProjectXml>();
  LoadReport report = readFrameFile(path, ProjectFileKind::ReceiveFrames, t, *xml, texts);
  // The document is handed out when it has a root or did not load, so the caller keeps parse
  // faults as well as content; one that loaded without a root is dropped.
  if (kept && (xml->hasRoot() || !xml->ok())) *kept = xml;
  return report;
}

QByteArray serializeReceiveFile(const Table& t) { return serializeFrames("Receive_J1939", t, receiveActiveRows(t)); }

bool writeReceiveFile(const QString& path, const Table& t, QString* error) {
  // A non-empty text from linkOutsideItsFolder refuses the path: that text becomes the error and
  // nothing is written.
  if (const QString outside = linkOutsideItsFolder(path); !outside.isEmpty()) {
    if (error) *error = outside;
    return false;
  }
  return writeFileAtomic(path, serializeReceiveFile(t), error);
}

std::optional<CheckFailure> firstReceiveFailure(const Table& t) { return first(walkReceive, t); }
std::vector<CheckFailure> allReceiveFailures(const Table& t, bool fromWellFormedFile) {
  return all(walkReceive, t, fromWellFormedFile);
}

// ---- send ----

int sendWrittenRows(const Table& t) { return t.activeRows(snd::Priority, false); }

// Unlike activeRows, this stops only when Priority and PGN are both empty: with Priority and PGN
// in rows 1..3, only a PGN in row 4 and row 5 empty, 4 rows are checked while sendWrittenRows
// gives 3.
int sendCheckedRows(const Table& t) {
  for (int r = 1; r <= t.rowCount(); ++r)
    if (t.cell(r, snd::Priority).isEmpty() && t.cell(r, snd::PGN).isEmpty()) return r - 1;
  return t.rowCount();
}

LoadReport readSendFile(const QString& path, Table& t, const TextTable& texts, std::shared_ptr<ProjectXml>* kept) {
  auto loaded = std::make_shared<ProjectXml>();
  ProjectXml& xml = *loaded;
  LoadReport report = readFrameFile(path, ProjectFileKind::SendFrames, t, xml, texts);
  if (kept && (xml.hasRoot() || !xml.ok())) *kept = loaded;
  int r = 0;
  // Revisits the loaded document, pairing the r-th child of the root with table row r, and stops
  // at the table's last row.
  for (xml::FlatNode node = xml.flatRoot().firstChild(); node && r < t.rowCount(); node = node.nextSibling()) {
    ++r;
    // A present but empty TP_NByte attribute gets the same "8" that the layout's Default gives a
    // missing one.
    if (t.cell(r, snd::TP_NByte).isEmpty()) t.setCell(r, snd::TP_NByte, QStringLiteral("8"));
    const xml::FlatXml::Attribute* type = node.attributesBegin();
    while (type != node.attributesEnd() && type->name != "T_Type") ++type;
    if (type == node.attributesEnd()) continue;
    // T_Type is compared upper-cased, so "on timer" ticks On_Timer; any other value still sets all
    // three columns, each to "N".
    const QString kind = QString::fromUtf8(type->value.data(), qsizetype(type->value.size())).toUpper();
    t.setCell(r, snd::On_Request, QStringLiteral("N"));
    t.setCell(r, snd::On_Data_Change, kind == u"ON DATA CHANGE" ? QStringLiteral("Y") : QStringLiteral("N"));
    t.setCell(r, snd::On_Timer, kind == u"ON TIMER" ? QStringLiteral("Y") : QStringLiteral("N"));
  }
  return report;
}

QByteArray serializeSendFile(const Table& t) { return serializeFrames("Transmit_J1939", t, sendWrittenRows(t)); }

bool writeSendFile(const QString& path, const Table& t, QString* error) {
  if (const QString outside = linkOutsideItsFolder(path); !outside.isEmpty()) {
    if (error) *error = outside;
    return false;
  }
  return writeFileAtomic(path, serializeSendFile(t), error);
}

std::optional<CheckFailure> firstSendFailure(const Table& t) { return first(walkSend, t); }
std::vector<CheckFailure> allSendFailures(const Table& t, bool fromWellFormedFile) {
  return all(walkSend, t, fromWellFormedFile);
}

namespace {

// Formats the inclusive byte span: first 8 with count 4 gives "8-11"; a count of zero or less
// gives an empty text.
QString bytesText(qint64 first, qint64 count) {
  if (count <= 0) return {};
  return QStringLiteral("%1-%2").arg(first).arg(first + count - 1);
}

}  // namespace

QString receiveInputBytes(const Table& t, int row) {
  if (row < 1 || row > receiveActiveRows(t)) return {};
  // The compiler keeps each row's count in 16 bits.
  auto count = [&](int r) { return qint64(uint16_t(readIntOr(t.cell(r, rec::TP_NByte), 8))); };
  // The offset is the sum of the counts of all rows above: with counts 8, empty (read as 8) and 2,
  // row 3 starts at 16 and gives "16-17".
  qint64 offset = 0;
  for (int r = 1; r < row; ++r) offset += count(r);
  return bytesText(offset, count(row));
}

QString sendOutputBytes(const Table& t, int row) {
  if (row < 1 || row > sendWrittenRows(t)) return {};
  // Same layout as receiveInputBytes, but over the written send rows and with each count kept at
  // full width.
  auto count = [&](int r) { return qint64(readIntOr(t.cell(r, snd::TP_NByte), 8)); };
  qint64 offset = 0;
  for (int r = 1; r < row; ++r) offset += count(r);
  return bytesText(offset, count(row));
}

}  // namespace kv
