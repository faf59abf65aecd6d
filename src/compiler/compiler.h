#pragma once
// The configuration compiler: reads a project's files (ParGen.xml, MQTT_Set_Topic.xml and the two
// J1939 frame files, plus the certificates in its Certificates folder) and builds the converter's
// parameter image (bank1.bin) and data image (bank2.bin).
//
// Every step either succeeds or stops the whole compilation with a sentence saying why; nothing
// is written by the steps themselves (Write_Bank_Files writes the images).
#include <memory>

#include <QString>
#include <pugixml.hpp>

#include "compiler/memory_images.h"
#include "compiler/mqtt_area.h"

namespace kv {

// The files of one project.
struct ProjectFiles {
  QString Project_Path;
  QString ParGen_File, MQTT_Set_Topic_File, J1939_Rec_Frames_File, J1939_Send_Frames_File;
  QString Certificates_Path;

  // The usual file names inside `projectPath`.
  static ProjectFiles inFolder(const QString& projectPath);
};

// A project file counts only when a regular file of that name exists.
bool projectFileExists(const QString& path);

// Loads the project file `path` into `doc`. A file that cannot be read or is not a well-formed XML
// document (also one that the parser would take without a word, such as a repeated attribute or a
// second root element) gives false and the reason in `error`.
bool loadProjectXml(pugi::xml_document& doc, const QString& path, QString* error);

class ConfigurationCompiler {
 public:
  explicit ConfigurationCompiler(ProjectFiles files);

  // Each step returns false with `error` set when the compilation must stop.
  bool Compile_Parameters(QString* error);
  bool Compile_Topics(QString* error);
  bool Compile_Frames(QString* error);
  // Resets everything, runs the three steps and builds both images.
  bool Compile_Project(QString* error);

  // The images built by Compile_Project.
  QByteArray bank1() const { return paramImage_.bytes(); }
  QByteArray bank2() const { return dataImage_.bytes(); }

  // The state the steps fill (public so that tests can look at each step).
  ProjectFiles files;
  ParamBlock param;
  TMQTT mqtt;
  FrameTables frames;
  uint32_t deleteTimeoutMs = 0;  // J1939 delete time-out, from the parameter step

 private:
  void resetAll();
  std::unique_ptr<pugi::xml_document> topicsDoc_;  // the topic texts of `mqtt` refer to it
  ImageBuffer paramImage_{kParamImageCapacity};
  ImageBuffer dataImage_{kDataImageCapacity};
};

// Writes bin/bank1.bin and bin/bank2.bin into `projectPath` (creating bin when it is missing).
// Both files are complete before either replaces its old copy; on failure `error` holds the
// file and the system's reason.
bool Write_Bank_Files(const QString& projectPath, const QByteArray& bank1, const QByteArray& bank2,
                      QString* error);

}  // namespace kv
