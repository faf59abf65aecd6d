/*
 * Builds a project's file paths from its folder and maps each file kind to the field holding its
 * path, so both overloads of pathOf read the same fields.
 */
#include "project/project_files.h"

#include <QFileInfo>

#include "project/project_xml.h"

namespace kv {

ProjectFiles ProjectFiles::inFolder(const QString& projectPath) {
  ProjectFiles f;
  f.Project_Path = projectPath;
  // Joins with a forward slash, so "C:/p" gives "C:/p/ParGen.xml".
  auto in = [&](const char* name) { return projectPath + u'/' + QLatin1String(name); };
  f.ParGen_File = in(kParGenFileName);
  f.MQTT_Set_Topic_File = in(kTopicFileName);
  f.J1939_Rec_Frames_File = in(kReceiveFileName);
  f.J1939_Send_Frames_File = in(kSendFileName);
  f.Certificates_Path = in("Certificates");
  f.Bin_Path = in("bin");
  return f;
}

QString& pathOf(ProjectFiles& f, ProjectFileKind kind) {
  switch (kind) {
    case ProjectFileKind::ParGen: return f.ParGen_File;
    case ProjectFileKind::Topics: return f.MQTT_Set_Topic_File;
    case ProjectFileKind::ReceiveFrames: return f.J1939_Rec_Frames_File;
    case ProjectFileKind::SendFrames: break;
  }
  // SendFrames breaks out of the switch to reach this return, as does any value outside the listed
  // cases.
  return f.J1939_Send_Frames_File;
}

const QString& pathOf(const ProjectFiles& f, ProjectFileKind kind) {
  // Reuses the non-const overload, which only picks a field and writes nothing.
  return pathOf(const_cast<ProjectFiles&>(f), kind);
}

// A directory of that name does not count.
bool projectFileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

}  // namespace kv
