/*
 * Builds the updater's job file in memory and writes it to disk. updateJobImages picks the images
 * for the chosen option. updateJobXml writes the fixed header and the protection values, then
 * turns each image into an Operation element with its address and bank, and serializes the
 * document with pugixml. writeUpdateJob writes the bytes atomically to a given path, and
 * Compile_XML_Parameter_New_Boot writes them to the workspace's Ethernet_Update.xml.
 */
#include "update/update_job.h"

#include <QDir>

#include "common/atomicfile.h"
#include "common/xml.h"
#include "text/build_info.h"
#include "update/ip_address.h"

namespace kv {

namespace {

// The values that vary from one image's operation to the next; every other element of an operation
// is fixed in appendOperation.
struct Operation {
  QString file, startAddress, bankType;
  bool writeCss = false;
  bool goToApp = false;
};

// Appends one Operation element with its children in a fixed order. The IP address and the
// protection flag are written empty, and the read-back flag is the same for every operation of a
// job.
void appendOperation(pugi::xml_node operations, const Operation& op, bool readBack) {
  pugi::xml_node o = operations.append_child("Operation");
  auto add = [&](const char* name, const QString& value) { xml::appendTextElement(o, name, value); };
  const QString zero = QStringLiteral("0"), one = QStringLiteral("1");
  add("Ope_Protection_Enabled", {});
  add("Ope_GoToBoot_Before", zero);
  add("Ope_GoToApp_Before", zero);
  add("Ope_IP_Address", {});
  add("Ope_Port", QLatin1String(job::kBootPort));
  add("Ope_Port_Sec", QLatin1String(job::kBootPortSec));
  add("Ope_Erase_Memory", zero);
  add("Ope_FileName", op.file);
  add("Ope_Start_Address", op.startAddress);
  add("Ope_Memory_Type", zero);
  add("Ope_Bank_Type", op.bankType);
  add("Ope_Read_Back", readBack ? one : zero);
  add("Ope_Write_CSS", op.writeCss ? one : zero);
  add("Ope_Address_CSS", QStringLiteral("0x07A00"));
  add("Ope_Command_CSS", QStringLiteral("0x02"));
  add("Ope_Write_Internal_Data", zero);
  add("Ope_WID_Address", QStringLiteral("0x07810"));
  add("Ope_WID_Command", QStringLiteral("0x02"));
  add("Ope_WID_Data", QStringLiteral("0x00, 0x00, 0x00, 0x01"));
  add("Ope_GoToApp_After", op.goToApp ? one : zero);
}

}  // namespace

// SW_Code comes from build_info, and this title is written into every job.
QString updateJobTitle() { return QStringLiteral("Torvel - %1 Ethernet Update").arg(SW_Code); }

QString updateJobPath(const QString& workspaceFolder) {
  return QDir::toNativeSeparators(workspaceFolder + QStringLiteral("/Ethernet_Update.xml"));
}

QString firmwareFilePath(const QString& workspaceFolder) {
  return QDir::toNativeSeparators(workspaceFolder + QStringLiteral("/MASTER/") + QLatin1String(job::kFirmwareFile));
}

QList<JobImage> updateJobImages(const UpdateJobInput& in) {
  const QString bin = in.projectFolder + QStringLiteral("/bin/");
  // The firmware comes from the workspace's MASTER folder, and the two bank images come from the
  // project's bin folder.
  const JobImage firmware{firmwareFilePath(in.workspaceFolder), 0x8000, true};
  const JobImage parameters{QDir::toNativeSeparators(bin + QStringLiteral("bank1.bin")), 0x07000, false};
  const JobImage data{QDir::toNativeSeparators(bin + QStringLiteral("bank2.bin")), 0x80000, false};
  // Any option value other than the two named here, FirmwareAndConfiguration included, sends all
  // three images in this order.
  switch (in.option) {
    case FirmwareOnly: return {firmware};
    case ConfigurationOnly: return {parameters, data};
    default: return {firmware, parameters, data};
  }
}

QByteArray updateJobXml(const UpdateJobInput& in) {
  pugi::xml_document doc;
  pugi::xml_node root = xml::beginDocument(doc, "Ethernet_Update");
  xml::appendTextElement(root, "Version", QLatin1String(job::kVersion));
  xml::appendTextElement(root, "Title", updateJobTitle());
  xml::appendTextElement(root, "IP_Address_Dev", joinOctets(in.octets));
  xml::appendTextElement(root, "Application_Port", QLatin1String(job::kApplicationPort));
  xml::appendTextElement(root, "Boot_Port", QLatin1String(job::kBootPort));
  xml::appendTextElement(root, "Boot_Port_Sec", QLatin1String(job::kBootPortSec));
  xml::appendTextElement(root, "Address_Protection", QLatin1String(job::kAddressProtection));
  pugi::xml_node protections = root.append_child("Protections");
  for (const char* p : job::kProtections) xml::appendTextElement(protections, "Protection", QLatin1String(p));

  // Each branch of updateJobImages returns at least one image, so ops is never empty when last()
  // is taken below.
  QList<Operation> ops;
  // Addresses are written as upper-case hex, padded to four digits for firmware and five
  // otherwise: 0x8000 gives 0x8000, 0x07000 gives 0x07000 and 0x80000 gives 0x80000. Firmware gets
  // bank 1 and the CSS write; the other images get bank 2.
  for (const JobImage& image : updateJobImages(in))
    ops.push_back({image.file,
                   QStringLiteral("0x") +
                       QString::number(image.startAddress, 16).toUpper().rightJustified(image.firmware ? 4 : 5, u'0'),
                   QLatin1String(image.firmware ? "1" : "2"), image.firmware, false});
  // The converter returns to its application once the last image is written.
  ops.last().goToApp = true;
  pugi::xml_node operations = root.append_child("Operations");
  for (const Operation& op : ops) appendOperation(operations, op, in.readBack);
  return xml::serialize(doc);
}

// Passes the serialized bytes and the error out-parameter straight to writeFileAtomic and returns
// its result unchanged.
bool writeUpdateJob(const UpdateJobInput& input, const QString& path, QString* error) {
  return writeFileAtomic(path, updateJobXml(input), error);
}

bool Compile_XML_Parameter_New_Boot(const UpdateJobInput& input, QString* error) {
  return writeUpdateJob(input, updateJobPath(input.workspaceFolder), error);
}

}  // namespace kv
