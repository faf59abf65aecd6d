/*
 * Reads, writes and checks the MQTT publish and subscribe tables. readTopicFile loads the file
 * through loadTableFile and fills the publish table and then the subscribe table with readRows.
 * serializeTopicFile builds the same XML layout with appendRowsXml, and writeTopicFile writes it
 * atomically. The checks share checkCommon, which takes the column and text sets of one table, and
 * walkPublish adds the timer check. A FailureSink gathers the failures, and when sink.add returns
 * true the walk stops at once.
 */
#include "tables/topic_table.h"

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

// Every failure message starts with this text id.
constexpr int kRowPrefix = Txt::ErrorRow;  // "Error row "

// The texts of one table's checks.
struct TopicTexts {
  // Each check has one text id per table, so checkCommon can word its failures for either table.
  int qos, dataType, dimension1248, dimension48, dimensionPositive, position, templ;
};
constexpr TopicTexts kPublishTexts{Txt::MQTTPublishQoSMustBe,
                                   Txt::MQTTPublishDataTypeMust,
                                   Txt::MQTTPublishDimensionMustBeEqualTo1,
                                   Txt::MQTTPublishDimensionMustBeEqualTo4,
                                   Txt::MQTTPublishDimensionMustBeMajor,
                                   Txt::MQTTPublishPositionMustBe,
                                   Txt::MQTTPublishTemplateNotCorrect};
constexpr TopicTexts kSubscribeTexts{Txt::MQTTSubscribeQoSMustBe,
                                     Txt::MQTTSubscribeDataTypeMust,
                                     Txt::MQTTSubscribeDimensionMustBeEqualTo1,
                                     Txt::MQTTSubscribeDimensionMustBeEqualTo4,
                                     Txt::MQTTSubscribeDimensionMustBeMajor,
                                     Txt::MQTTSubscribePositionMustBe,
                                     Txt::MQTTSubscribeTemplateNotCorrect};

// The column indices of the shared checks, one set per table.
struct TopicColumns {
  int qos, dataType, dimension, position, templ;
};
constexpr TopicColumns kPublishColumns{pub::QoS, pub::DataType, pub::Dimension, pub::Position, pub::Template};
constexpr TopicColumns kSubscribeColumns{sub::QoS, sub::DataType, sub::Dimension, sub::Position, sub::Template};

// The checks both tables share, in order. Returns true when the walk must stop.
bool checkCommon(const Table& t, int r, const TopicColumns& col, const TopicTexts& text, int arraySize,
                 FailureSink& sink) {
  // Cells that XML cannot store are tested first, before any value check.
  if (auto f = unstorableCell(t, kRowPrefix, r, sink); f && sink.add(*f)) return true;
  // The converter needs a QoS: the compiler refuses a row without a whole number there.
  if (!readInt(t.cell(r, col.qos)) && sink.add(rowFailure(kRowPrefix, r, col.qos, text.qos))) return true;

  const QString& type = t.cell(r, col.dataType);
  // A blank type does not end the row. The dimension check below then treats it as "any other
  // type" and needs a value of at least 1.
  if (isBlank(type) && sink.add(rowFailure(kRowPrefix, r, col.dataType, text.dataType))) return true;

  const qint64 dim = cellNumber(t.cell(r, col.dimension));
  // INT accepts 1, 2, 4 or 8 and FLOAT accepts 4 or 8. For example, FLOAT with dimension 2 reports
  // dimension48. Any other type only needs a dimension of at least 1.
  if (isWord(type, QLatin1StringView("INT"))) {
    if (dim != 1 && dim != 2 && dim != 4 && dim != 8 &&
        sink.add(rowFailure(kRowPrefix, r, col.dimension, text.dimension1248)))
      return true;
  } else if (isWord(type, QLatin1StringView("FLOAT"))) {
    if (dim != 4 && dim != 8 && sink.add(rowFailure(kRowPrefix, r, col.dimension, text.dimension48))) return true;
  } else if (dim < 1 && sink.add(rowFailure(kRowPrefix, r, col.dimension, text.dimensionPositive))) {
    return true;
  }

  const qint64 pos = cellNumber(t.cell(r, col.position));
  // The position must be an index into the data array. With 1440 that means 0..1439, and 1439 is
  // passed to the message as its bound.
  if ((pos < 0 || pos > arraySize - 1) &&
      sink.add(rowFailure(kRowPrefix, r, col.position, text.position, arraySize - 1)))
    return true;

  if (Error_In_Topic_Template(t.cell(r, col.templ)) && sink.add(rowFailure(kRowPrefix, r, col.templ, text.templ)))
    return true;
  return false;
}

bool walkPublish(const TopicTables& tables, FailureSink& sink) {
  const Table& t = tables.publish;
  const int rows = tables.publishRows();
  for (int r = 1; r <= rows; ++r) {
    // Publish rows are checked against the input array size, subscribe rows against the output
    // array size.
    if (checkCommon(t, r, kPublishColumns, kPublishTexts, Byte_IN, sink)) return true;
    // Time is only checked when OnTimer is "Y", and must then be between 1 and 1000000000.
    if (isWord(t.cell(r, pub::OnTimer), QLatin1StringView("Y"))) {
      const qint64 time = cellNumber(t.cell(r, pub::Time));
      if ((time < 1 || time > 1000000000) && sink.add(rowFailure(kRowPrefix, r, pub::Time, Txt::MQTTPublishTimeMsMust)))
        return true;
    }
  }
  return false;
}

bool walkSubscribe(const TopicTables& tables, FailureSink& sink) {
  const int rows = tables.subscribeRows();
  for (int r = 1; r <= rows; ++r)
    if (checkCommon(tables.subscribe, r, kSubscribeColumns, kSubscribeTexts, Byte_OUT, sink)) return true;
  return false;
}

}  // namespace

// Gives the same failure as the QoS check in checkCommon, for callers outside the walk.
CheckFailure qosFailure(bool publish, int row) {
  return publish ? rowFailure(kRowPrefix, row, pub::QoS, kPublishTexts.qos)
                 : rowFailure(kRowPrefix, row, sub::QoS, kSubscribeTexts.qos);
}

// "$a$" holds two "$" and passes; "$a" holds one and fails.
bool Error_In_Topic_Template(const QString& text) { return QStringView(text).trimmed().count(u'$') % 2 != 0; }

LoadReport readTopicFile(const QString& path, TopicTables& t, const TextTable& texts,
                         std::shared_ptr<ProjectXml>* kept) {
  LoadReport report;
  // The document is shared so that `kept` can hold it after this call returns.
  auto loaded = std::make_shared<ProjectXml>();
  ProjectXml& xml = *loaded;
  // The return value is not needed, because the outcome is in `report` and in `xml`.
  loadTableFile(path, ProjectFileKind::Topics, xml, report);
  // A missing file has no root and no error, so `kept` is left as it was.
  if (kept && (xml.hasRoot() || !xml.ok())) *kept = loaded;
  const xml::FlatNode root = xml.flatRoot();
  if (!root) {  // no file, or nothing of it could be read
    t.publish.clear();
    t.subscribe.clear();
    return report;
  }
  // The path is shown in the messages with the platform's separators.
  const QString file = QDir::toNativeSeparators(path);
  const struct {
    const char* element;
    Table* table;
  } parts[] = {{"MQTT_Publish", &t.publish}, {"MQTT_Subscribe", &t.subscribe}};
  for (const auto& part : parts) {
    const xml::FlatNode node = root.child(part.element);
    // A missing element is reported and its table emptied, and reading stops there.
    if (!node) {
      report.fail(missingElementText(texts, file, QLatin1String(part.element)));
      part.table->clear();
    }
    if (!node || !readRows(node, *part.table, file, QLatin1String(part.element), report, texts)) {
      // Reading stops here: a table not reached stays empty.
      if (part.table == &t.publish) t.subscribe.clear();
      return report;
    }
  }
  // Only the exact text "Y" ticks the option. If reading stopped above, the option keeps its old
  // value.
  t.allowCrLf = root.child("MQTT_Options").child("Option_Allow_CR_LF").childValue() == "Y";
  return report;
}

QByteArray serializeTopicFile(const TopicTables& t) {
  const int pubRows = t.publishRows(), subRows = t.subscribeRows();
  std::string out;
  // Only a capacity guess (10 rows reserve 3456 bytes); the string grows past it if needed.
  out.reserve(256 + 320 * size_t(pubRows + subRows));
  out.append("<MQTT_Set_Topic>");
  appendRowsXml(out, "MQTT_Publish", t.publish, pubRows);
  appendRowsXml(out, "MQTT_Subscribe", t.subscribe, subRows);
  out.append("<MQTT_Options><Option_Allow_CR_LF>")
      .append(t.allowCrLf ? "Y" : "N")
      .append("</Option_Allow_CR_LF></MQTT_Options></MQTT_Set_Topic>");
  // The version comment goes after the root element closes.
  appendVersionComment(out);
  return QByteArray(out.data(), qsizetype(out.size()));
}

bool writeTopicFile(const QString& path, const TopicTables& t, QString* error) {
  // A path that leads outside its folder is refused before anything is written.
  if (const QString outside = linkOutsideItsFolder(path); !outside.isEmpty()) {
    if (error) *error = outside;
    return false;
  }
  return writeFileAtomic(path, serializeTopicFile(t), error);
}

std::optional<CheckFailure> firstTopicFailure(const TopicTables& t, bool* publish) {
  FailureSink sink{true, {}};
  const bool inPublish = walkPublish(t, sink);
  // Subscribe is walked only when the publish walk did not stop, so a publish failure always comes
  // first.
  if (!inPublish) walkSubscribe(t, sink);
  if (sink.found.empty()) return std::nullopt;
  // `publish` is only set when a failure was found.
  if (publish) *publish = inPublish;
  return sink.found.front();
}

std::vector<CheckFailure> allPublishFailures(const TopicTables& t, bool fromWellFormedFile) {
  FailureSink sink{false, {}, fromWellFormedFile};
  walkPublish(t, sink);
  return sink.found;
}

std::vector<CheckFailure> allSubscribeFailures(const TopicTables& t, bool fromWellFormedFile) {
  FailureSink sink{false, {}, fromWellFormedFile};
  walkSubscribe(t, sink);
  return sink.found;
}

}  // namespace kv
