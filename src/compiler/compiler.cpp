#include "compiler/compiler.h"

#include <QDir>
#include <QFileInfo>

#include "common/atomicfile.h"
#include "common/path_guard.h"
#include "common/xml.h"
#include "compiler/compile_text.h"

namespace kv {

ProjectFiles ProjectFiles::inFolder(const QString& projectPath) {
  ProjectFiles f;
  f.Project_Path = projectPath;
  f.ParGen_File = projectPath + QStringLiteral("/ParGen.xml");
  f.MQTT_Set_Topic_File = projectPath + QStringLiteral("/MQTT_Set_Topic.xml");
  f.J1939_Rec_Frames_File = projectPath + QStringLiteral("/J1939_Rec_Frames.xml");
  f.J1939_Send_Frames_File = projectPath + QStringLiteral("/J1939_Send_Frames.xml");
  f.Certificates_Path = projectPath + QStringLiteral("/Certificates");
  return f;
}

bool projectFileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

bool loadProjectXml(pugi::xml_document& doc, const QString& path, QString* error) {
  const QString what = QDir::toNativeSeparators(path);
  QFile file(path);
  QByteArray data;
  if (file.open(QIODevice::ReadOnly)) data = file.readAll();
  if (!file.isOpen() || file.error() != QFileDevice::NoError) {
    if (error) *error = QStringLiteral("Cannot read %1: %2").arg(what, file.errorString());
    return false;
  }
  return xml::loadBytes(doc, data, what, error, xml::kReadFlags, /*strict=*/true);
}

ConfigurationCompiler::ConfigurationCompiler(ProjectFiles f) : files(std::move(f)) { resetAll(); }

void ConfigurationCompiler::resetAll() {
  Reset_Param_Block(param);
  Reset_MQTT(mqtt);
  Reset_Frame_Tables(frames);
  deleteTimeoutMs = 0;
  paramImage_.length = 0;
  dataImage_.length = 0;
}

bool ConfigurationCompiler::Compile_Project(QString* error) {
  resetAll();
  // Nothing is read through a link that leads out of the project.
  if (!files.Project_Path.isEmpty()) {
    for (const QString* p : {&files.ParGen_File, &files.MQTT_Set_Topic_File, &files.J1939_Rec_Frames_File,
                             &files.J1939_Send_Frames_File, &files.Certificates_Path}) {
      const QString outside = linkOutsideMessage(*p, files.Project_Path);
      if (!outside.isEmpty()) {
        if (error) *error = outside;
        return false;
      }
    }
  }
  if (!Compile_Parameters(error)) return false;
  if (!Compile_Topics(error)) return false;
  if (!Compile_Frames(error)) return false;
  if (mqtt.Area_Size > uint32_t(kMqttAreaCapacity)) {
    if (error)
      *error = QStringLiteral(
                   "The MQTT settings and topics need %1 bytes, but the converter has room for %2 bytes. "
                   "Shorten the templates, topics or certificates, or remove some topics.")
                   .arg(mqtt.Area_Size)
                   .arg(kMqttAreaCapacity);
    return false;
  }
  param.setU32(pb::MQTT_Area_Add, kMqttAreaDeviceAddress);
  int pos = Write_Frame_Tables(frames, dataImage_, 0);
  dataImage_.length = Write_MQTT_Area(mqtt, kMqttAreaDeviceAddress, dataImage_, pos);
  paramImage_.length = Write_Param_Block(param, paramImage_, 0);
  return true;
}

bool Write_Bank_Files(const QString& projectPath, const QByteArray& bank1, const QByteArray& bank2,
                      QString* error) {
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
