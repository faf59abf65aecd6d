#pragma once
// Where a project's files lie: the one place that builds their paths.
#include <QString>

namespace kv {

// The files of one project folder.
struct ProjectFiles {
  QString Project_Path;
  QString ParGen_File, MQTT_Set_Topic_File, J1939_Rec_Frames_File, J1939_Send_Frames_File;
  QString Certificates_Path, Bin_Path;

  // The file names of this model inside `projectPath` (empty paths for an empty project path).
  static ProjectFiles inFolder(const QString& projectPath);
};

enum class ProjectFileKind;
// The path of the file of `kind` in `files`.
QString& pathOf(ProjectFiles& files, ProjectFileKind kind);
const QString& pathOf(const ProjectFiles& files, ProjectFileKind kind);

// The file names, as they lie in a project folder.
inline constexpr const char* kParGenFileName = "ParGen.xml";
inline constexpr const char* kTopicFileName = "MQTT_Set_Topic.xml";
inline constexpr const char* kReceiveFileName = "J1939_Rec_Frames.xml";
inline constexpr const char* kSendFileName = "J1939_Send_Frames.xml";

// A project file counts only when a regular file of that name exists.
bool projectFileExists(const QString& path);

}  // namespace kv
