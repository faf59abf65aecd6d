#pragma once
// The workspace: the folder of the program with its settings file Kolvane.xml and the folders
// MASTER, PROJECTS and LANGUAGE; the active project and the paths of its step files; the
// switches every window reads.
#include <map>

#include <QList>
#include <QString>
#include <QStringList>

#include "project/project_files.h"

namespace kv {

struct Workspace {
  // Folders (without a trailing separator).
  QString Exe_Path, Master_Path, Projects_Path, Language_Path;

  // The active project; both empty while no project is active.
  QString Project_Name, Project_Path;

  // Step files of this model, recomputed by Set_Files.
  QString ParGen_File, MQTT_Set_Topic_File, J1939_Rec_Frames_File, J1939_Send_Frames_File;
  // Every step file path, in the order Set_Files computes them (those of the other converter
  // models of the family included; no window of this model opens them).
  QStringList Step_Files;

  QString Last_IP_Address = QStringLiteral("192.168.2.205");
  QString Language_Name = QStringLiteral("English");
  bool enable_internet = false;
  bool enable_update = false;
  bool enable_jump_field_tables = false;
  bool Double_Click_Auto_Size = false;

  // How each table window was left: its size and the widths of its grids' columns, kept in the
  // settings file between runs (group "lastwindows"). Keys are the windows' object names; the
  // column lists are keyed by the grids' object names and hold every column, hidden ones as 0.
  struct WindowLook {
    int width = 0, height = 0;  // 0: not known
    std::map<QString, QList<int>> columns;
  };
  std::map<QString, WindowLook> Window_Looks;

  bool projectActive() const { return !Project_Path.isEmpty(); }
  QString settingsFile() const { return Exe_Path + QStringLiteral("/Kolvane.xml"); }

  // Sets Exe_Path and the three folders below it, creating each that is missing. Returns false
  // with the reason when a folder cannot be created.
  bool prepareFolders(const QString& exePath, QString* error = nullptr);

  // Recomputes every step file path from Project_Path.
  void Set_Files();
  // The active project's files (as Set_Files computes them).
  ProjectFiles projectFiles() const;

  // Reads Kolvane.xml: a missing file, group or key gives that value its default; a flag is on
  // only for the exact text "1"; texts are taken as they stand. A file that is not well-formed
  // counts as missing. Returns a description when the file existed but could not be used.
  QString readSettings();
  // Writes Kolvane.xml atomically. Returns false with the reason on failure.
  bool Save_Setting(QString* error = nullptr) const;

  // Makes `name` the active project when a folder of that name exists in PROJECTS; otherwise no
  // project is active. Set_Files runs in both cases. A folder that is a link leading out of
  // PROJECTS is not used: the returned sentence names the link and where it points.
  QString activateProject(const QString& name);
  void clearProject();
};

// Project names and folders.
enum class NewProjectResult { Created, Empty, Exists, Invalid };
// A project name must be one plain folder name: not empty, no path separators, no characters
// that folder names may not hold on Windows or Linux, not "." or "..", not ending in a dot or a
// blank.
bool isPlainFolderName(const QString& name);
// Creates the folder of a new project (with its bin folder) inside PROJECTS and makes it the
// active project. `error` gets the system's reason when the folder cannot be created.
NewProjectResult createProject(Workspace& ws, const QString& name, QString* error = nullptr);
// Names of the folders inside PROJECTS, in the order the listing gives them.
QStringList listProjects(const Workspace& ws);

}  // namespace kv
