// The topic step: MQTT_Set_Topic.xml into the publication and subscription arrays, then the
// layout of the MQTT area.
#include <QFileInfo>

#include "common/xml.h"
#include "compiler/compile_text.h"
#include "compiler/compiler.h"
#include "compiler/marker_scan.h"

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

std::vector<pugi::xml_node> childElements(pugi::xml_node parent) {
  std::vector<pugi::xml_node> rows;
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_element) rows.push_back(n);
  return rows;
}

// The attributes read, in the order the topic window writes them.
enum PubAttr { PubTopic, PubRetained, PubQoS, PubDataType, PubDimension, PubPosition, PubTemplate, PubOnChange,
               PubOnCMD, PubOnTimer, PubTime, PubMnemonic };
constexpr std::array<std::string_view, 12> kPubNames = {"Topic",    "Retained", "QoS",     "DataType",
                                                        "Dimension", "Position", "Template", "OnChange",
                                                        "OnCMD",    "OnTimer",  "Time",    "Mnemonic"};
enum SubAttr { SubTopic, SubQoS, SubDataType, SubDimension, SubPosition, SubTemplate };
constexpr std::array<std::string_view, 6> kSubNames = {"Topic", "QoS", "DataType", "Dimension", "Position", "Template"};

struct RowReader {
  QString fileName;
  const char* table;  // "publication" or "subscription"
  int row;            // from 1
  QString* error;

  std::optional<std::string_view> required(std::optional<std::string_view> v, const char* name) const {
    if (!v && error)
      *error = QStringLiteral("%1: %2 row %3 has no %4 attribute.").arg(fileName, QLatin1String(table)).arg(row).arg(QLatin1String(name));
    return v;
  }
  // The QoS: a whole number, no default.
  std::optional<uint32_t> qos(std::optional<std::string_view> value) const {
    auto v = required(value, "QoS");
    if (!v) return std::nullopt;
    auto q = readInt(*v);
    if (!q) {
      if (error)
        *error = QStringLiteral("%1: the QoS \"%2\" of %3 row %4 is not a whole number.")
                     .arg(fileName, qstr(*v), QLatin1String(table))
                     .arg(row);
      return std::nullopt;
    }
    return uint32_t(*q);
  }
};

}  // namespace

bool ConfigurationCompiler::Compile_Topics(QString* error) {
  if (projectFileExists(files.MQTT_Set_Topic_File)) {
    // The document stays loaded until the next compilation: the texts refer to it.
    topicsDoc_ = std::make_unique<pugi::xml_document>();
    pugi::xml_document& doc = *topicsDoc_;
    if (!loadProjectXml(doc, files.MQTT_Set_Topic_File, error)) return false;
    const pugi::xml_node root = xml::root(doc);
    const QString fileName = QFileInfo(files.MQTT_Set_Topic_File).fileName();
    const bool fullForm = mqtt.Mode != 0;

    const pugi::xml_node options = root.child("MQTT_Options");
    const pugi::xml_node allow = options.child("Option_Allow_CR_LF");
    const bool keepLineBreaks = allow && std::string_view(allow.child_value()) == "Y";

    const pugi::xml_node pubNode = root.child("MQTT_Publish");
    if (!pubNode) {
      if (error) *error = QStringLiteral("%1 has no MQTT_Publish element.").arg(fileName);
      return false;
    }
    const pugi::xml_node subNode = root.child("MQTT_Subscribe");
    if (!subNode) {
      if (error) *error = QStringLiteral("%1 has no MQTT_Subscribe element.").arg(fileName);
      return false;
    }

    const std::vector<pugi::xml_node> pubRows = childElements(pubNode);
    mqtt.Publish_Data.assign(pubRows.size(), TMQTT_Publish_Data{});
    for (size_t i = 0; i < pubRows.size(); ++i) {
      const RowAttributes a(pubRows[i], kPubNames);
      TMQTT_Publish_Data& p = mqtt.Publish_Data[i];
      const RowReader rr{fileName, "publication", int(i + 1), error};
      auto topic = rr.required(a.get(PubTopic), "Topic");
      if (!topic) return false;
      p.Publish_Topic.CString = withoutLineBreaks(areaTextRef(*topic));
      auto retained = rr.required(a.get(PubRetained), "Retained");
      if (!retained) return false;
      p.Retained = isY(retained) ? 1 : 0;
      auto qos = rr.qos(a.get(PubQoS));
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
      if (fullForm) {
        p.Type_Data = uint16_t(dataTypeCode(a.get(PubDataType)));
        p.Length = uint16_t(numberOr(a.get(PubDimension), 4));
        p.Position = uint32_t(numberOr(a.get(PubPosition), 0));
      }
      auto tmpl = a.get(PubTemplate);
      p.Output_Template.Text = tmpl ? areaTextRef(*tmpl) : QByteArrayLiteral("$VALUE$");
      if (!keepLineBreaks) p.Output_Template.Text = withoutLineBreaks(p.Output_Template.Text);
      p.Input_Template.Text.clear();
      p.Source_IP_Address = 0;
      auto mnemonic = rr.required(a.get(PubMnemonic), "Mnemonic");
      if (!mnemonic) return false;
      p.Description.Text = areaTextRef(*mnemonic);
    }

    std::vector<pugi::xml_node> subRows = childElements(subNode);
    if (!fullForm && subRows.size() > 1) subRows.resize(1);
    const size_t n = subRows.size();
    mqtt.Topic_Filters.assign(n, TMQTTString{});
    mqtt.Topic_Filter_QoS.assign(n, 0);
    mqtt.Subscribe_Data.assign(n, TMQTT_Subscribe_Data{});
    for (size_t i = 0; i < n; ++i) {
      const RowAttributes a(subRows[i], kSubNames);
      TMQTT_Subscribe_Data& s = mqtt.Subscribe_Data[i];
      const RowReader rr{fileName, "subscription", int(i + 1), error};
      auto topic = rr.required(a.get(SubTopic), "Topic");
      if (!topic) return false;
      mqtt.Topic_Filters[i].CString = withoutLineBreaks(areaTextRef(*topic));
      auto qos = rr.qos(a.get(SubQoS));
      if (!qos) return false;
      mqtt.Topic_Filter_QoS[i] = *qos;
      if (fullForm) {
        s.Type_SubData = dataTypeCode(a.get(SubDataType));
        s.Length = uint32_t(numberOr(a.get(SubDimension), 4));
        s.Position = uint32_t(numberOr(a.get(SubPosition), 0));
      }
      auto tmpl = a.get(SubTemplate);
      s.Input_Template.Text = tmpl ? areaTextRef(*tmpl) : QByteArrayLiteral("$VALUE$");
      if (fullForm) {
        if (auto found = scanMarkers(s.Input_Template.Text)) {
          s.Position = found->position;
          s.Length = found->length;
        }
      }
    }
  }
  Lay_Out_MQTT_Area(mqtt);
  return true;
}

}  // namespace kv
