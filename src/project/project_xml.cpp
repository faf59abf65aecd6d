#include "project/project_xml.h"

#include <QDir>
#include <QFile>

#include "common/whole_file.h"
#include "common/xml.h"
#include "project/project_files.h"

namespace kv {

namespace {

// ParGen.xml keeps element texts exactly as written: blanks alone are a value, and line breaks of
// a certificate pasted into a field come back as they were (no end-of-line folding).
constexpr unsigned kParGenFlags = (xml::kReadFlags | pugi::parse_ws_pcdata_single) & ~pugi::parse_eol;

}  // namespace

const ProjectFileFormat& projectFileFormat(ProjectFileKind kind) {
  static const ProjectFileFormat formats[] = {
      {kParGenFileName, "Par_Gen", kParGenFlags, 0},
      {kTopicFileName, "MQTT_Set_Topic", xml::kReadFlags, 1024},
      {kReceiveFileName, "Receive_J1939", xml::kReadFlags, 512},
      {kSendFileName, "Transmit_J1939", xml::kReadFlags, 512},
  };
  return formats[int(kind)];
}

bool parseProjectXml(QByteArray bytes, const QString& what, ProjectFileKind kind, ProjectXml& out,
                     ProjectXmlForm form) {
  out.doc.reset();
  out.flat.clear();
  out.error.clear();
  if (!xml::toUtf8Document(bytes, what, &out.error)) {
    out.bytes.clear();
    return false;
  }
  out.bytes = std::move(bytes);
  out.bytes.detach();
  // The flat form straight from the bytes, in the one pass that tests them: the usual case.
  if (form == ProjectXmlForm::Flat && xml::scanFlat(out.bytes.data(), size_t(out.bytes.size()), out.flat)) return true;
  // The strict verdict first, on the bytes as they are (parsing in place changes them).
  if (auto why = xml::wellFormedError(out.bytes, what)) out.error = *why;
  const unsigned flags = projectFileFormat(kind).readFlags;
  if (out.bytes.isEmpty()) {
    if (out.error.isEmpty()) out.error = xml::noRootText(what);
    return false;
  }
  const pugi::xml_parse_result r = out.doc.load_buffer_inplace(out.bytes.data(), size_t(out.bytes.size()), flags);
  // Should pugixml refuse what the well-formedness test let pass, its own reason is given.
  if (out.error.isEmpty() && !r) out.error = xml::parseErrorText(out.bytes, what, r);
  if (out.error.isEmpty() && !out.root()) out.error = xml::noRootText(what);
  if (form == ProjectXmlForm::Flat) xml::flatFromTree(out.doc, out.flat);
  return out.error.isEmpty();
}

bool loadProjectXml(const QString& path, ProjectFileKind kind, ProjectXml& out, ProjectXmlForm form) {
  const QString what = QDir::toNativeSeparators(path);
  WholeFile file = readWholeFile(path);
  if (!file) {
    out.doc.reset();
    out.flat.clear();
    out.bytes.clear();
    out.error = QStringLiteral("Cannot read %1: %2").arg(what, file.reason);
    return false;
  }
  return parseProjectXml(std::move(file.bytes), what, kind, out, form);
}

}  // namespace kv
