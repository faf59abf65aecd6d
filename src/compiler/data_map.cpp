/*
 * Builds and prints the data map from a compiler that has already run Compile_Project.
 * buildDataMap reads the frame tables, the MQTT topics and the parameter block's counts to make
 * one segment per table row. It then tallies how each of the 1440 bytes of both arrays is read,
 * written or taken, and turns the troubled bytes into spans. Warnings come from projectWarnings
 * and are tied to segments by lane and row through warningRow. dataMapText and dataMapJson only
 * format the finished DataMap.
 */
#include "compiler/data_map.h"

#include <algorithm>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "compiler/compiler.h"
#include "text/text_ids.h"
#include "tables/frame_tables.h"

namespace kv {

// The receive frames write the input array and the publish topics read it; the other two lanes
// work on the output array.
bool laneOnInput(MapLane lane) { return lane == MapLane::Receive || lane == MapLane::Publish; }

ProjectFileKind laneFile(MapLane lane) {
  switch (lane) {
    case MapLane::Receive: return ProjectFileKind::ReceiveFrames;
    case MapLane::Send: return ProjectFileKind::SendFrames;
    // Publish and Subscribe both belong to the topics file.
    default: return ProjectFileKind::Topics;
  }
}

const char* laneName(MapLane lane) {
  switch (lane) {
    case MapLane::Receive: return "receive";
    case MapLane::Publish: return "publish";
    case MapLane::Subscribe: return "subscribe";
    default: return "send";
  }
}

const char* troubleName(MapTrouble t) {
  switch (t) {
    case MapTrouble::Unfilled: return "unfilled";
    case MapTrouble::Overlap: return "overlap";
    default: return "unwritten";
  }
}

std::optional<std::pair<MapLane, int>> warningRow(const ProjectIssue& issue) {
  // Rows count from 1, so a row below 1 means the issue names no table row and cannot point at a
  // segment.
  if (issue.row < 1) return std::nullopt;
  switch (issue.file) {
    // The topics file holds both topic tables, so the issue's table text decides the lane; any
    // other table in that file gives nothing.
    case ProjectFileKind::Topics:
      if (issue.tableText == Txt::MQTTPublish) return std::pair{MapLane::Publish, issue.row};
      if (issue.tableText == Txt::MQTTSubscribe) return std::pair{MapLane::Subscribe, issue.row};
      return std::nullopt;
    case ProjectFileKind::ReceiveFrames: return std::pair{MapLane::Receive, issue.row};
    case ProjectFileKind::SendFrames: return std::pair{MapLane::Send, issue.row};
    default: return std::nullopt;
  }
}

std::vector<const ProjectIssue*> DataMap::warningsOf(const MapSegment& s) const {
  std::vector<const ProjectIssue*> out;
  // Each call scans every warning, so marking all segments costs segments times warnings.
  for (const ProjectIssue& w : warnings) {
    const auto at = warningRow(w);
    if (at && at->first == s.lane && at->second == s.row) out.push_back(&w);
  }
  return out;
}

namespace {

// The mnemonics of a frame file's rows (empty texts when the file cannot be read).
std::vector<QString> mnemonics(const QString& path, bool receive) {
  std::vector<QString> out;
  // A missing file gives an empty list, and nameAt then returns an empty mnemonic, so the label
  // simply leaves it out.
  if (path.isEmpty() || !QFileInfo::exists(path)) return out;
  Table t(receive ? receiveLayout() : sendLayout());
  // A default TextTable is passed because read faults only matter here as missing names.
  const TextTable unworded;  // the faults are not shown
  if (receive) readReceiveFile(path, t, unworded);
  else readSendFile(path, t, unworded);
  const int column = receive ? int(rec::Mnemonic) : int(snd::Mnemonic);
  // Table rows count from 1, so row r lands at index r - 1, matching frame index i in
  // buildDataMap.
  for (int r = 1; r <= t.rowCount(); ++r) out.push_back(t.cell(r, column).trimmed());
  return out;
}

QString frameLabel(const TJ1939_Frame& f, bool withSource, const QString& mnemonic) {
  // The PGN is the 18 bits above the low byte of the ID; for example ID 0x0CF00400 gives PGN 61444
  // and SA 0.
  QString label = QStringLiteral("PGN %1").arg((f.ID >> 8) & 0x3FFFF);
  if (withSource) label += QStringLiteral(" SA %1").arg(f.ID & 0xFF);
  if (!mnemonic.isEmpty()) label += u' ' + mnemonic;
  return label;
}

// Appends the runs of bytes in [0, size) for which `pick` holds as spans.
template <typename Pick>
void addRuns(std::vector<MapSpan>& out, bool input, MapTrouble trouble, Pick pick) {
  // Each maximal run of bytes where `pick` holds becomes one [b, e) span; for example pick true on
  // bytes 4 to 7 yields {4, 8}.
  uint32_t b = 0;
  while (b < kMapArraySize) {
    if (!pick(b)) {
      ++b;
      continue;
    }
    uint32_t e = b;
    while (e < kMapArraySize && pick(e)) ++e;
    out.push_back({input, trouble, b, e});
    b = e;
  }
}

}  // namespace

DataMap buildDataMap(const ConfigurationCompiler& c) {
  DataMap map;
  map.warnings = projectWarnings(c);
  const TMQTT& m = c.mqtt;
  // With MQTT Mode 0 the topics carry no positions, so the publish and subscribe segments are left
  // out.
  map.positions = m.Mode != 0;
  map.inputFilled = c.param.u32(pb::Rx_Data_Size);
  map.outputTaken = c.param.u32(pb::Tx_Data_Size);

  // Both counts are capped by the table sizes, so a count in the parameter block larger than the
  // table cannot index past it.
  const uint32_t rxCount = std::min<uint32_t>(c.param.u32(pb::Rx_Frame_Count), uint32_t(c.frames.rx.size()));
  const uint32_t txCount = std::min<uint32_t>(c.param.u32(pb::Tx_Frame_Count), uint32_t(c.frames.tx.size()));
  // Bit 0 of the J1939 options marks peer-to-peer; the receive labels then omit the source
  // address, while the send labels always show it.
  const bool peerToPeer = c.param.u32(pb::J1939_Options) & 1;
  const std::vector<QString> rxNames =
      rxCount ? mnemonics(c.files.J1939_Rec_Frames_File, true) : std::vector<QString>();
  const std::vector<QString> txNames =
      txCount ? mnemonics(c.files.J1939_Send_Frames_File, false) : std::vector<QString>();
  auto nameAt = [](const std::vector<QString>& names, uint32_t i) { return i < names.size() ? names[i] : QString(); };

  for (uint32_t i = 0; i < rxCount; ++i) {
    const TJ1939_Frame& f = c.frames.rx[i];
    map.segments.push_back({MapLane::Receive, int(i + 1), f.Data_Offset, f.TP_NByte,
                            frameLabel(f, !peerToPeer, nameAt(rxNames, i)), false});
  }
  if (map.positions) {
    for (size_t i = 0; i < m.Publish_Data.size(); ++i) {
      const TMQTT_Publish_Data& p = m.Publish_Data[i];
      // Rows of length 0 are skipped, but the rows kept still carry their own table number (i +
      // 1), so row numbers can have gaps.
      if (p.Length == 0) continue;
      map.segments.push_back(
          {MapLane::Publish, int(i + 1), p.Position, p.Length, QString::fromUtf8(p.Publish_Topic.CString), false});
    }
    for (size_t i = 0; i < m.Subscribe_Data.size(); ++i) {
      const TMQTT_Subscribe_Data& s = m.Subscribe_Data[i];
      if (s.Length == 0) continue;
      // The subscribe topic comes from the filter at the same index; a missing filter gives an
      // empty label.
      const QByteArray topic = i < m.Topic_Filters.size() ? m.Topic_Filters[i].CString : QByteArray();
      map.segments.push_back({MapLane::Subscribe, int(i + 1), s.Position, s.Length, QString::fromUtf8(topic), false});
    }
  }
  for (uint32_t i = 0; i < txCount; ++i) {
    const TJ1939_Frame& f = c.frames.tx[i];
    map.segments.push_back(
        {MapLane::Send, int(i + 1), f.Data_Offset, f.TP_NByte, frameLabel(f, true, nameAt(txNames, i)), false});
  }
  for (MapSegment& s : map.segments) s.warned = !map.warningsOf(s).empty();

  // What each byte of the two arrays is used for.
  std::vector<uint8_t> read(kMapArraySize, 0), written(kMapArraySize, 0), taken(kMapArraySize, 0);
  for (const MapSegment& s : map.segments) {
    // Receive segments are not tallied; what the receive frames fill is given by inputFilled
    // alone.
    std::vector<uint8_t>* use = s.lane == MapLane::Publish     ? &read
                                : s.lane == MapLane::Subscribe ? &written
                                : s.lane == MapLane::Send      ? &taken
                                                               : nullptr;
    if (!use) continue;
    // The sum is taken in 64 bits and clipped to the array, so begin 1400 with length 100 tallies
    // only bytes 1400 to 1439.
    for (uint64_t b = s.begin; b < std::min<uint64_t>(uint64_t(s.begin) + s.length, kMapArraySize); ++b)
      if ((*use)[size_t(b)] < 255) ++(*use)[size_t(b)];
  }
  // A publish topic at byte 12 of length 8, with 16 bytes filled, gives the Unfilled span {16,
  // 20}.
  addRuns(map.spans, true, MapTrouble::Unfilled, [&](uint32_t b) { return read[b] > 0 && b >= map.inputFilled; });
  addRuns(map.spans, false, MapTrouble::Overlap, [&](uint32_t b) { return written[b] > 1; });
  addRuns(map.spans, false, MapTrouble::Unwritten, [&](uint32_t b) { return taken[b] > 0 && written[b] == 0; });
  // True sorts before false, so all input spans come first, each array's spans in order of first
  // byte; the stable sort keeps the order of spans that start at the same byte.
  std::stable_sort(map.spans.begin(), map.spans.end(),
                   [](const MapSpan& a, const MapSpan& b) { return a.input != b.input ? a.input : a.begin < b.begin; });
  return map;
}

std::optional<DataMap> mapProject(const ProjectFiles& files, const TextTable& texts, QString* error) {
  // A fresh compiler reads the files from disk; a refusal leaves `error` set and no map.
  ConfigurationCompiler c(files, texts);
  if (!c.Compile_Project(error)) return std::nullopt;
  return buildDataMap(c);
}

QString dataMapText(const DataMap& map) {
  QString out;
  out += QStringLiteral("input array: %1 of %2 bytes filled by the receive frames\n")
             .arg(map.inputFilled)
             .arg(kMapArraySize);
  out +=
      QStringLiteral("output array: %1 of %2 bytes taken by the send frames\n").arg(map.outputTaken).arg(kMapArraySize);
  if (!map.positions) out += QStringLiteral("no parameter file: the topics have no positions\n");
  for (const MapSegment& s : map.segments) {
    out += QStringLiteral("%1 %2 row %3, bytes %4 to %5: %6%7\n")
               .arg(laneOnInput(s.lane) ? QStringLiteral("input") : QStringLiteral("output"))
               .arg(QLatin1String(laneName(s.lane)))
               .arg(s.row)
               .arg(s.begin)
               .arg(int64_t(s.end()) - 1)
               .arg(s.label)
               .arg(s.warned ? QStringLiteral(" (warning)") : QString());
  }
  for (const MapSpan& sp : map.spans)
    out += QStringLiteral("%1 bytes %2 to %3: %4\n")
               .arg(sp.input ? QStringLiteral("input") : QStringLiteral("output"))
               .arg(sp.begin)
               .arg(sp.end - 1)
               .arg(QLatin1String(troubleName(sp.trouble)));
  for (const ProjectIssue& w : map.warnings) out += QStringLiteral("warning: ") + w.message + u'\n';
  return out;
}

QByteArray dataMapJson(const DataMap& map) {
  // Collects one lane's segments; the segments are already in lane and row order, so each array
  // keeps that order.
  auto segmentsOf = [&](MapLane lane) {
    QJsonArray a;
    for (const MapSegment& s : map.segments) {
      if (s.lane != lane) continue;
      a.append(QJsonObject{{QStringLiteral("row"), s.row},
                           {QStringLiteral("begin"), qint64(s.begin)},
                           {QStringLiteral("length"), qint64(s.length)},
                           {QStringLiteral("label"), s.label},
                           {QStringLiteral("warning"), s.warned}});
    }
    return a;
  };
  auto spansOf = [&](bool input) {
    QJsonArray a;
    for (const MapSpan& sp : map.spans)
      if (sp.input == input)
        a.append(QJsonObject{{QStringLiteral("kind"), QLatin1String(troubleName(sp.trouble))},
                             {QStringLiteral("begin"), qint64(sp.begin)},
                             {QStringLiteral("end"), qint64(sp.end)}});
    return a;
  };
  QJsonArray warnings;
  for (const ProjectIssue& w : map.warnings) {
    QJsonObject o{{QStringLiteral("file"), QString::fromLatin1(projectFileFormat(w.file).fileName)},
                  {QStringLiteral("message"), w.message}};
    if (!w.where.isEmpty()) o.insert(QStringLiteral("where"), w.where);
    // The lane and row appear only when the warning names a row of one of the four tables.
    if (auto at = warningRow(w)) {
      o.insert(QStringLiteral("lane"), QLatin1String(laneName(at->first)));
      o.insert(QStringLiteral("row"), at->second);
    }
    warnings.append(o);
  }
  const QJsonObject root{
      {QStringLiteral("positions"), map.positions},
      {QStringLiteral("input"), QJsonObject{{QStringLiteral("size"), int(kMapArraySize)},
                                            {QStringLiteral("filled"), qint64(map.inputFilled)},
                                            {QStringLiteral("writers"), segmentsOf(MapLane::Receive)},
                                            {QStringLiteral("readers"), segmentsOf(MapLane::Publish)},
                                            {QStringLiteral("spans"), spansOf(true)}}},
      {QStringLiteral("output"), QJsonObject{{QStringLiteral("size"), int(kMapArraySize)},
                                             {QStringLiteral("taken"), qint64(map.outputTaken)},
                                             {QStringLiteral("writers"), segmentsOf(MapLane::Subscribe)},
                                             {QStringLiteral("readers"), segmentsOf(MapLane::Send)},
                                             {QStringLiteral("spans"), spansOf(false)}}},
      {QStringLiteral("warnings"), warnings}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}  // namespace kv
