#pragma once
// The configuration compiler: reads a project's files (ParGen.xml, MQTT_Set_Topic.xml and the two
// J1939 frame files, plus the certificates in its Certificates folder) and builds the converter's
// parameter image (bank1.bin) and data image (bank2.bin).
//
// Every step either succeeds or stops the whole compilation with a sentence saying why; nothing
// is written by the steps themselves (Write_Bank_Files writes the images).
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <pugixml.hpp>

#include "compiler/memory_images.h"
#include "compiler/mqtt_area.h"
#include "project/project_files.h"
#include "project/project_xml.h"
#include "text/texts.h"

namespace kv {

class ConfigurationCompiler {
 public:
  // `texts` words the refusals (and the project's warnings); it must outlive the compiler.
  ConfigurationCompiler(ProjectFiles files, const TextTable& texts);
  const TextTable& texts() const { return *texts_; }

  // Compiles `bytes` in place of a project file: what a window is about to save. The file on
  // disk is not read then; empty bytes stand for a file that does not exist.
  void useBytes(ProjectFileKind kind, QByteArray bytes, bool exists = true);
  // Compiles a file already loaded through the project's reader (by `check`, which reads each
  // file once for the windows' checks and the compiler alike).
  void useDocument(ProjectFileKind kind, std::shared_ptr<const ProjectXml> doc);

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
  // Certificate keys (pk::...) whose value looks like a file name of the Certificates folder but
  // names no file there, so that the name itself went into the image as the certificate.
  std::vector<std::pair<int, QString>> certificateNamesNotFound;
  // After a refusal: the file that caused it; nothing when the project as a whole did (an MQTT
  // area that does not fit).
  std::optional<ProjectFileKind> failedFile;

 private:
  void resetAll();
  const TextTable* texts_;
  // Loads the project file of `kind` (or the bytes given in its place). `present` is false for a
  // file that does not exist; false with `error` set when it cannot be used.
  bool load(ProjectFileKind kind, std::shared_ptr<const ProjectXml>* out, bool* present, QString* error,
            ProjectXmlForm form = ProjectXmlForm::Tree);
  // The elements of a file loaded in the flat form, or of a tree given by useDocument(); the
  // views stay valid while `x` lives, the arrays until the next call.
  const xml::FlatXml& flatOf(const ProjectXml& x);
  struct Override {
    bool set = false, exists = false;
    QByteArray bytes;
    std::shared_ptr<const ProjectXml> doc;
  };
  Override overrides_[4];
  std::shared_ptr<const ProjectXml> topicsXml_;  // the topic texts of `mqtt` refer to it
  xml::FlatXml flatOfTree_;
  ImageBuffer paramImage_{kParamImageCapacity};
  ImageBuffer dataImage_{kDataImageCapacity};
};

// The refusal of an MQTT area of `size` bytes that does not fit the converter, worded from `texts`.
QString mqttAreaTooLargeText(const TextTable& texts, uint32_t size);

// Writes bin/bank1.bin and bin/bank2.bin into `projectPath` (creating bin when it is missing).
// Both files are complete before either replaces its old copy; on failure `error` holds the
// file and the system's reason.
bool Write_Bank_Files(const QString& projectPath, const QByteArray& bank1, const QByteArray& bank2, QString* error);

}  // namespace kv
