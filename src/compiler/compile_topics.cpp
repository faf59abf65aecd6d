// The topic step: MQTT_Set_Topic.xml into the publication and subscription arrays, then the
// layout of the MQTT area.
#include <QDir>

#include "common/xml.h"
#include "compiler/compile_text.h"
#include "compiler/compiler.h"
#include "compiler/marker_scan.h"
#include "tables/topic_table.h"
#include "text/check_words.h"

namespace kv {

using namespace compile;

namespace {

uint32_t dataTypeCode(std::optional<std::string_view> text) {
  if (!text) return 0;
  const std::string_view t = trimmed(*text);
  if (upperEquals(t, "STRING")) return 0;
  if (upperEquals(t, "INT")) return 1;
  if (upperEquals(t, "FLOAT")) return 2;
  if (upperEquals(t, "BASE64")) return 3;
  if (upperEquals(t, "SINT")) return 4;
  return 0;
}

bool isY(std::optional<std::string_view> text) { return text && upperEquals(*text, "Y"); }

std::vector<xml::FlatNode> childElements(xml::FlatNode parent) {
  std::vector<xml::FlatNode> rows;
  xml::forEachRow(parent, [&](xml::FlatNode row, int) { rows.push_back(row); });
  return rows;
}

std::string_view pubName(int column) { return publishLayout().column(column).attribute; }
std::string_view subName(int column) { return subscribeLayout().column(column).attribute; }

struct RowReader {
  const TextTable& texts;  // the messages' words
  QString file;            // as shown to the user
  QString element;         // MQTT_Publish or MQTT_Subscribe
  bool publish;
  int row;  // from 1
  QString* error;

  std::optional<std::string_view> required(std::optional<std::string_view> v, std::string_view name) const {
    if (!v && error) *error = missingAttributeText(texts, file, row, element, qstr(name));
    return v;
  }
  // The QoS: a whole number, no default; worded as the topic window's check words it.
  std::optional<uint32_t> qos(std::optional<std::string_view> value, std::string_view name) const {
    auto v = required(value, name);
    if (!v) return std::nullopt;
    auto q = readInt(*v);
    if (!q) {
      if (error) *error = QStringLiteral("%1: %2").arg(file, wordFailure(texts, qosFailure(publish, row)));
      return std::nullopt;
    }
    return uint32_t(*q);
  }
};

// The attributes read, in the order the topic window writes them.
enum PubAttr {
  PubTopic,
  PubRetained,
  PubQoS,
  PubDataType,
  PubDimension,
  PubPosition,
  PubTemplate,
  PubOnChange,
  PubOnCMD,
  PubOnTimer,
  PubTime,
  PubMnemonic
};
const std::array<std::string_view, 12>& pubNames() {
  static const std::array<std::string_view, 12> names = {
      pubName(pub::Topic),     pubName(pub::Retained), pubName(pub::QoS),      pubName(pub::DataType),
      pubName(pub::Dimension), pubName(pub::Position), pubName(pub::Template), pubName(pub::OnChange),
      pubName(pub::OnCMD),     pubName(pub::OnTimer),  pubName(pub::Time),     pubName(pub::Mnemonic)};
  return names;
}
enum SubAttr { SubTopic, SubRetained, SubQoS, SubDataType, SubDimension, SubPosition, SubTemplate, SubMnemonic };
const std::array<std::string_view, 8>& subNames() {
  static const std::array<std::string_view, 8> names = {
      subName(sub::Topic),     subName(sub::Retained), subName(sub::QoS),      subName(sub::DataType),
      subName(sub::Dimension), subName(sub::Position), subName(sub::Template), subName(sub::Mnemonic)};
  return names;
}

// Every attribute a row must hold (the topic window cannot read the row without it), in column
// order: false with the message for the first one missing.
template <size_t N>
bool hasRequired(const RowAttributes<N>& a, const std::array<std::string_view, N>& names,
                 std::initializer_list<size_t> required, const RowReader& rr) {
  for (size_t k : required)
    if (!rr.required(a.get(k), names[k])) return false;
  return true;
}

// The table element `name` of the root, or a message naming what is missing.
xml::FlatNode tableElement(const TextTable& texts, xml::FlatNode root, const char* name, const QString& file,
                           QString* error) {
  const xml::FlatNode node = root.child(name);
  if (!node && error) *error = missingElementText(texts, file, QLatin1String(name));
  return node;
}

// What the rows of one topic file share.
struct TopicFile {
  const TextTable& texts;  // the messages' words
  QString name;            // as shown to the user
  bool fullForm;           // with a parameter file: data types, lengths and positions too
  bool keepLineBreaks;
  QString* error;
};

bool readPublication(xml::FlatNode row, int number, const TopicFile& f, TMQTT_Publish_Data& p) {
  const auto& names = pubNames();
  const RowAttributes a(row, names);
  const RowReader rr{f.texts, f.name, QStringLiteral("MQTT_Publish"), true, number, f.error};
  if (!hasRequired(a, names, {PubTopic, PubRetained, PubQoS, PubMnemonic}, rr)) return false;
  p.Publish_Topic.CString = withoutLineBreaks(areaTextRef(*a.get(PubTopic)));
  p.Retained = isY(a.get(PubRetained)) ? 1 : 0;
  auto qos = rr.qos(a.get(PubQoS), names[PubQoS]);
  if (!qos) return false;
  p.QoS = *qos;
  p.Options = 0;
  if (isY(a.get(PubOnChange))) p.Options |= 1;
  if (isY(a.get(PubOnCMD))) p.Options |= 2;
  if (isY(a.get(PubOnTimer))) p.Options |= 4;
  p.Timer = 0;
  if (p.Options & 4) {
    auto t = a.get(PubTime);
    p.Timer = uint32_t(t ? readIntOr(trimmed(*t), 0) : 0);
  }
  if (f.fullForm) {
    p.Type_Data = uint16_t(dataTypeCode(a.get(PubDataType)));
    p.Length = uint16_t(numberOr(a.get(PubDimension), 4));
    p.Position = uint32_t(numberOr(a.get(PubPosition), 0));
  }
  auto tmpl = a.get(PubTemplate);
  p.Output_Template.Text = tmpl ? areaTextRef(*tmpl) : QByteArrayLiteral("$VALUE$");
  if (!f.keepLineBreaks) p.Output_Template.Text = withoutLineBreaks(p.Output_Template.Text);
  p.Input_Template.Text.clear();
  p.Source_IP_Address = 0;
  p.Description.Text = areaTextRef(*a.get(PubMnemonic));
  return true;
}

// Row `i` of the subscriptions; it is checked always and compiled only when `i` is below the
// number of subscriptions compiled.
bool readSubscription(xml::FlatNode row, size_t i, const TopicFile& f, TMQTT& mqtt) {
  const auto& names = subNames();
  const RowAttributes a(row, names);
  const RowReader rr{f.texts, f.name, QStringLiteral("MQTT_Subscribe"), false, int(i + 1), f.error};
  if (!hasRequired(a, names, {SubTopic, SubRetained, SubQoS, SubMnemonic}, rr)) return false;
  if (i >= mqtt.Subscribe_Data.size()) return true;
  TMQTT_Subscribe_Data& s = mqtt.Subscribe_Data[i];
  mqtt.Topic_Filters[i].CString = withoutLineBreaks(areaTextRef(*a.get(SubTopic)));
  auto qos = rr.qos(a.get(SubQoS), names[SubQoS]);
  if (!qos) return false;
  mqtt.Topic_Filter_QoS[i] = *qos;
  if (f.fullForm) {
    s.Type_SubData = dataTypeCode(a.get(SubDataType));
    s.Length = uint32_t(numberOr(a.get(SubDimension), 4));
    s.Position = uint32_t(numberOr(a.get(SubPosition), 0));
  }
  auto tmpl = a.get(SubTemplate);
  s.Input_Template.Text = tmpl ? areaTextRef(*tmpl) : QByteArrayLiteral("$VALUE$");
  if (f.fullForm) {
    if (auto found = scanMarkers(s.Input_Template.Text)) {
      s.Position = found->position;
      s.Length = found->length;
    }
  }
  return true;
}

// Both tables of the file into `mqtt`; false with the message at the first row that cannot be used.
bool readTopicTables(const TextTable& texts, xml::FlatNode root, const QString& file, int limit, QString* error,
                     TMQTT& mqtt) {
  const xml::FlatNode allow = root.child("MQTT_Options").child("Option_Allow_CR_LF");
  const TopicFile f{texts, file, mqtt.Mode != 0, allow && allow.childValue() == "Y", error};

  const xml::FlatNode pubNode = tableElement(texts, root, "MQTT_Publish", file, error);
  if (!pubNode) return false;
  const xml::FlatNode subNode = tableElement(texts, root, "MQTT_Subscribe", file, error);
  if (!subNode) return false;

  const std::vector<xml::FlatNode> pubRows = childElements(pubNode);
  const std::vector<xml::FlatNode> subRows = childElements(subNode);
  for (const auto& [rows, element] : {std::pair{&pubRows, "MQTT_Publish"}, std::pair{&subRows, "MQTT_Subscribe"}})
    if (rows->size() > size_t(limit)) {
      if (error) *error = tooManyRowsText(texts, file, QLatin1String(element), int(rows->size()), limit);
      return false;
    }
  mqtt.Publish_Data.assign(pubRows.size(), TMQTT_Publish_Data{});
  for (size_t i = 0; i < pubRows.size(); ++i)
    if (!readPublication(pubRows[i], int(i + 1), f, mqtt.Publish_Data[i])) return false;

  // Without a parameter file only the first subscription is compiled; every row is still read.
  const size_t n = !f.fullForm && subRows.size() > 1 ? 1 : subRows.size();
  mqtt.Topic_Filters.assign(n, TMQTTString{});
  mqtt.Topic_Filter_QoS.assign(n, 0);
  mqtt.Subscribe_Data.assign(n, TMQTT_Subscribe_Data{});
  for (size_t i = 0; i < subRows.size(); ++i)
    if (!readSubscription(subRows[i], i, f, mqtt)) return false;
  return true;
}

}  // namespace

bool ConfigurationCompiler::Compile_Topics(QString* error) {
  // The document stays loaded until the next compilation: the texts refer to it.
  topicsXml_.reset();
  bool present = false;
  if (!load(ProjectFileKind::Topics, &topicsXml_, &present, error, ProjectXmlForm::Flat)) return false;
  if (present && !readTopicTables(texts(), xml::FlatNode::root(flatOf(*topicsXml_)),
                                  QDir::toNativeSeparators(files.MQTT_Set_Topic_File),
                                  projectFileFormat(ProjectFileKind::Topics).rowLimit, error, mqtt))
    return false;
  Lay_Out_MQTT_Area(mqtt);
  return true;
}

}  // namespace kv
