#include "compiler/compiler.h"

#include <QDir>
#include <QFileInfo>

#include "common/atomicfile.h"
#include "common/path_guard.h"
#include "common/xml.h"
#include "compiler/compile_text.h"
#include "text/text_ids.h"

namespace kv {

ConfigurationCompiler::ConfigurationCompiler(ProjectFiles f, const TextTable& texts)
    : files(std::move(f)), texts_(&texts) {
  resetAll();
}

void ConfigurationCompiler::useBytes(ProjectFileKind kind, QByteArray bytes, bool exists) {
  overrides_[int(kind)] = Override{true, exists, std::move(bytes)};
}

void ConfigurationCompiler::useDocument(ProjectFileKind kind, std::shared_ptr<const ProjectXml> doc) {
  overrides_[int(kind)] = Override{true, true, QByteArray(), std::move(doc)};
}

bool ConfigurationCompiler::load(ProjectFileKind kind, std::shared_ptr<const ProjectXml>* out, bool* present,
                                 QString* error, ProjectXmlForm form) {
  const QString& path = pathOf(files, kind);
  const Override& o = overrides_[int(kind)];
  if (o.doc) {
    *present = true;
    *out = o.doc;
    if (!o.doc->ok() && error) *error = o.doc->error;
    return o.doc->ok();
  }
  if (!o.set && !files.Project_Path.isEmpty()) {
    const QString outside = linkOutsideMessage(path, files.Project_Path);
    if (!outside.isEmpty()) {
      if (error) *error = outside;
      return false;
    }
  }
  *present = o.set ? o.exists : projectFileExists(path);
  if (!*present) return true;
  auto doc = std::make_shared<ProjectXml>();
  const bool ok = o.set ? parseProjectXml(o.bytes, QDir::toNativeSeparators(path), kind, *doc, form)
                        : loadProjectXml(path, kind, *doc, form);
  if (!ok && error) *error = doc->error;
  *out = std::move(doc);
  return ok;
}

const xml::FlatXml& ConfigurationCompiler::flatOf(const ProjectXml& x) {
  if (!x.flat.elements.empty()) return x.flat;
  xml::flatFromTree(x.doc, flatOfTree_);
  return flatOfTree_;
}

void ConfigurationCompiler::resetAll() {
  Reset_Param_Block(param);
  Reset_MQTT(mqtt);
  Reset_Frame_Tables(frames);
  deleteTimeoutMs = 0;
  certificateNamesNotFound.clear();
  paramImage_.length = 0;
  dataImage_.length = 0;
}

bool ConfigurationCompiler::Compile_Project(QString* error) {
  resetAll();
  // Nothing is read through a link that leads out of the project (the files are looked at as
  // each step loads them).
  failedFile = ProjectFileKind::ParGen;
  if (!files.Project_Path.isEmpty()) {
    const QString outside = linkOutsideMessage(files.Certificates_Path, files.Project_Path);
    if (!outside.isEmpty()) {
      if (error) *error = outside;
      return false;
    }
  }
  if (!Compile_Parameters(error)) return false;
  failedFile = ProjectFileKind::Topics;
  if (!Compile_Topics(error)) return false;
  if (!Compile_Frames(error)) return false;  // it names the frame file itself
  failedFile.reset();
  if (mqtt.Area_Size > uint32_t(kMqttAreaCapacity)) {
    if (error) *error = mqttAreaTooLargeText(texts(), mqtt.Area_Size);
    return false;
  }
  param.setU32(pb::MQTT_Area_Add, kMqttAreaDeviceAddress);
  int pos = Write_Frame_Tables(frames, dataImage_, 0);
  const int end = Write_MQTT_Area(mqtt, kMqttAreaDeviceAddress, dataImage_, pos);
  if (end < 0) {
    dataImage_.length = 0;
    if (error) *error = mqttAreaTooLargeText(texts(), mqtt.Area_Size);
    return false;
  }
  dataImage_.length = end;
  paramImage_.length = Write_Param_Block(param, paramImage_, 0);
  return true;
}

QString mqttAreaTooLargeText(const TextTable& texts, uint32_t size) {
  return texts.at(Txt::TheMQTTSettingsAndTopics).arg(size).arg(kMqttAreaCapacity);
}

bool Write_Bank_Files(const QString& projectPath, const QByteArray& bank1, const QByteArray& bank2, QString* error) {
  const QString binPath = projectPath + QStringLiteral("/bin");
  const QString path1 = binPath + QStringLiteral("/bank1.bin");
  const QString path2 = binPath + QStringLiteral("/bank2.bin");
  // The bin folder and the two files must be the project's own: never a link leading elsewhere.
  for (const QString& p : {binPath, path1, path2}) {
    const QString outside = linkOutsideMessage(p, projectPath);
    if (!outside.isEmpty()) {
      if (error) *error = outside;
      return false;
    }
  }
  if (!QDir().mkpath(binPath)) {
    if (error) *error = QStringLiteral("Cannot create the folder %1.").arg(QDir::toNativeSeparators(binPath));
    return false;
  }
  // Both files are written out in full (every write, the flush and the sync checked) before
  // either replaces its old copy.
  AtomicFileWriter f1(path1), f2(path2);
  if (!f1.write(bank1, error) || !f2.write(bank2, error)) return false;
  // Should the second replacement fail after the first succeeded, the old parameter image is put
  // back so that the pair on disk stays consistent.
  QFile old1(path1);
  const bool hadOld1 = old1.exists() && old1.open(QIODevice::ReadOnly);
  const QByteArray oldBank1 = hadOld1 ? old1.readAll() : QByteArray();
  old1.close();
  if (!f1.commit(error)) return false;
  if (!f2.commit(error)) {
    if (hadOld1) writeFileAtomic(path1, oldBank1);
    else QFile::remove(path1);
    return false;
  }
  return true;
}

}  // namespace kv
