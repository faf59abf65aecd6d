#pragma once
// The device updater's job file Ethernet_Update.xml: where the converter is, which ports to use,
// and which image goes to which device address.
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// Update options in the order of the window's list.
enum UpdateOption : int {
  FirmwareAndConfiguration = 0,
  FirmwareOnly = 1,
  ConfigurationOnly = 2,
};

struct UpdateJobInput {
  QStringList octets;  // the four octet fields as typed
  int option = FirmwareAndConfiguration;
  bool readBack = true;
  QString workspaceFolder;  // the folder of the configurator (and of the updater)
  QString projectFolder;    // the active project's folder
};

// Values fixed for this converter model; the updater and the converter use them.
namespace job {
inline constexpr const char* kVersion = "1000";
inline constexpr const char* kApplicationPort = "10000";
inline constexpr const char* kBootPort = "2008";
inline constexpr const char* kBootPortSec = "2007";
inline constexpr const char* kAddressProtection = "0x07800";
// The converter's boot loader opens for writing only when it is sent these three values.
inline constexpr const char* kProtections[3] = {"0x5A3", "0x1C7", "0xE69"};
inline constexpr const char* kFirmwareFile = "Sim52807.sim";
}  // namespace job

QString updateJobTitle();
QString updateJobPath(const QString& workspaceFolder);
QString firmwareFilePath(const QString& workspaceFolder);

// One image a job sends: the file and where it goes in the converter's memory.
struct JobImage {
  QString file;  // native separators, as written into the job
  quint32 startAddress = 0;
  bool firmware = false;
};
// The images of `input`'s option, in the order they are sent.
QList<JobImage> updateJobImages(const UpdateJobInput& input);

// The job file as it is written.
QByteArray updateJobXml(const UpdateJobInput& input);

// Writes the job file atomically to `path` (the command line gives each run a job of its own).
bool writeUpdateJob(const UpdateJobInput& input, const QString& path, QString* error);

// Compile_XML_Parameter_New_Boot: writes the job file atomically into the workspace folder,
// replacing any earlier one. Returns false with the reason when it cannot be written.
bool Compile_XML_Parameter_New_Boot(const UpdateJobInput& input, QString* error);

}  // namespace kv
