#pragma once
// The data map: how the bytes flow through the converter's two arrays of 1440 bytes. The receive
// frames fill the input array one row after another and the publish topics read it; the
// subscribe topics write the output array and the send frames take its bytes one row after
// another. Built from a compiled project, so the map shows the positions the converter will use
// and the warnings are exactly those of `kolvane-cli check`.
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "compiler/project_check.h"

namespace kv {

class ConfigurationCompiler;

constexpr uint32_t kMapArraySize = 1440;

// The four rows of segments: the receive frames above the input array and the publish topics
// below it; the subscribe topics above the output array and the send frames below it.
enum class MapLane { Receive, Publish, Subscribe, Send };
constexpr int kMapLaneCount = 4;
bool laneOnInput(MapLane lane);
// The table file a lane's rows belong to.
ProjectFileKind laneFile(MapLane lane);
// "receive", "publish", "subscribe", "send" (JSON and text output).
const char* laneName(MapLane lane);

struct MapSegment {
  MapLane lane = MapLane::Receive;
  int row = 0;          // the table row, from 1
  uint32_t begin = 0;   // first byte of the array
  uint32_t length = 0;  // bytes; the segment may reach past the array's end
  QString label;        // receive/send: "PGN 61444 SA 0 EEC1"; topics: the topic
  bool warned = false;  // a warning of the project names this row
  uint32_t end() const { return begin + length; }
};

// A stretch of bytes drawn in the warning colour.
enum class MapTrouble {
  Unfilled,   // read by a publish topic but filled by no receive frame (or past the array)
  Overlap,    // written by two or more subscriptions
  Unwritten,  // taken by a send frame but written by no subscription
};
const char* troubleName(MapTrouble t);

struct MapSpan {
  bool input = true;
  MapTrouble trouble = MapTrouble::Unfilled;
  uint32_t begin = 0, end = 0;  // [begin, end), inside the array
};

struct DataMap {
  std::vector<MapSegment> segments;  // by lane, then by row
  std::vector<MapSpan> spans;        // by array, then by first byte
  std::vector<ProjectIssue> warnings;
  uint32_t inputFilled = 0;  // bytes the receive frames fill
  uint32_t outputTaken = 0;  // bytes the send frames take
  bool positions = true;     // false when the project has no parameter file: topics have no places

  // The segment's warnings (matched by file and row).
  std::vector<const ProjectIssue*> warningsOf(const MapSegment& s) const;
};

// The map of a project that compiled (`c` after a successful Compile_Project). Labels of the
// frames take their mnemonics from the frame files named in `c.files`.
DataMap buildDataMap(const ConfigurationCompiler& c);

// Compiles the project in `files` and maps it; nothing with `error` set when it does not compile.
// The warnings and the refusal are worded from `texts`.
std::optional<DataMap> mapProject(const ProjectFiles& files, const TextTable& texts, QString* error);

// "receive row 3, bytes 8 to 15: PGN 61444 SA 0 EEC1": one line per segment, then the warnings.
QString dataMapText(const DataMap& map);
// The map as JSON: both arrays with their writers and readers, the warning spans and the warnings.
QByteArray dataMapJson(const DataMap& map);

// Where a warning's row is, as `ProjectIssue::where` names it; the lane and row, or nothing.
std::optional<std::pair<MapLane, int>> warningRow(const ProjectIssue& issue);

}  // namespace kv
