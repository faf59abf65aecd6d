#pragma once
// The MQTT topic tables (publish and subscribe), MQTT_Set_Topic.xml and the checks of the topic
// window.
#include <memory>
#include <optional>
#include <vector>

#include "common/check_failure.h"
#include "tables/layouts.h"
#include "tables/table_file.h"

namespace kv {

// Size of the converter's input and output data arrays.
constexpr int Byte_IN = 1440;
constexpr int Byte_OUT = 1440;

struct TopicTables {
  Table publish{publishLayout()};
  Table subscribe{subscribeLayout()};
  bool allowCrLf = false;  // "Allow CR and LF in Template"

  // The active parts: rows before the first whose Topic is blank.
  int publishRows() const { return publish.activeRows(pub::Topic, true); }
  int subscribeRows() const { return subscribe.activeRows(sub::Topic, true); }
};

// The failure of a row whose QoS is not a whole number (the compiler refuses such a row in the
// same words).
CheckFailure qosFailure(bool publish, int row);

// True when the template holds an odd number of "$" characters.
bool Error_In_Topic_Template(const QString& text);

// Reads MQTT_Set_Topic.xml into `t`: both tables are emptied first; a missing file leaves them
// empty and allowCrLf as it was. Without MQTT_Options the option reads unticked.
// The faults are worded from `texts`; `kept`, when given, receives the loaded document (nothing
// for a missing file) for the compiler.
LoadReport readTopicFile(const QString& path, TopicTables& t, const TextTable& texts,
                         std::shared_ptr<ProjectXml>* kept = nullptr);
// The file's bytes: root MQTT_Set_Topic with MQTT_Publish, MQTT_Subscribe and MQTT_Options.
QByteArray serializeTopicFile(const TopicTables& t);
// Writes the file atomically; on failure `error` has the reason and the old file stays whole.
bool writeTopicFile(const QString& path, const TopicTables& t, QString* error);

// The first failure of the window's check (every publish row before any subscribe row);
// `publish` tells which table it is in.
std::optional<CheckFailure> firstTopicFailure(const TopicTables& t, bool* publish = nullptr);
// Every failing check of each active row, in check order. `fromWellFormedFile`: the tables hold
// what a well-formed file held, unedited (its cells need no test for characters XML cannot store).
std::vector<CheckFailure> allPublishFailures(const TopicTables& t, bool fromWellFormedFile = false);
std::vector<CheckFailure> allSubscribeFailures(const TopicTables& t, bool fromWellFormedFile = false);

}  // namespace kv
