/*
 * Reads an update job file into a Job and checks it, including loading every image it names.
 * readJob rejects oversized files, loads the XML, and checks the root element and version. It then
 * reads the device-wide fields and exactly three protections, counts the operations, and reads
 * each one with readOperation. Reader wraps every element lookup, so a missing element, a
 * non-number or an out-of-range value becomes a JobFault whose text starts with its prefix
 * ("Operation N: " or nothing). readJob catches that fault and puts the file path in front. The
 * first fault ends the read, and the caller's Job is assigned only when everything passed.
 */
#include "job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/intreader.h"
#include "common/whole_file.h"
#include "common/xml.h"
#include "update/ip_address.h"
#include "update/protocol/protocol.h"

namespace kv::updater {

namespace {

// Thrown inside this file only, caught by readJob.
struct JobFault {
  QString text;
};

// Pads to at least five hex digits and never cuts longer ones: 0x7A00 gives "0x07A00", and
// 0x100000 gives "0x100000".
QString hex(quint32 v) {
  return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(5, QLatin1Char('0'));
}

class Reader {
 public:
  explicit Reader(QString where) : where_(std::move(where)) {}

  // Builds the message from prefix, element and reason, for example "Operation 2: Ope_Port must be
  // between 1 and 65535, not 0". Throwing means no caller continues past a fault.
  [[noreturn]] void fail(const char* element, const QString& why) const {
    throw JobFault{QStringLiteral("%1%2 %3").arg(where_, QLatin1String(element), why)};
  }

  // Only the first child of that name is read. An element that is present but empty yields an
  // empty string, and each caller decides whether that is allowed.
  QString text(pugi::xml_node parent, const char* name) const {
    pugi::xml_node n = parent.child(name);
    if (!n) throw JobFault{QStringLiteral("%1the element %2 is missing").arg(where_, QLatin1String(name))};
    return xml::text(n).trimmed();
  }
  // Both bounds are inclusive, so number(…, 1, 2) accepts 1 and 2 and nothing else.
  qint64 number(pugi::xml_node parent, const char* name, qint64 low, qint64 high) const {
    const QString t = text(parent, name);
    const auto v = readInt(t);
    if (!v) fail(name, QStringLiteral("is not a number: \"%1\"").arg(t));
    if (*v < low || *v > high)
      fail(name, QStringLiteral("must be between %1 and %2, not %3").arg(low).arg(high).arg(*v));
    return *v;
  }
  // Only 0 or 1 pass the range check, so any other value is reported, never read as true.
  bool flag(pugi::xml_node parent, const char* name) const { return number(parent, name, 0, 1) == 1; }
  quint16 port(pugi::xml_node parent, const char* name) const { return quint16(number(parent, name, 1, 65535)); }
  // The whole span from a to a + length must lie in the system area, not just its first byte. The
  // protection values take 6 bytes and the start signature 13.
  quint32 systemAddress(pugi::xml_node parent, const char* name, int length) const {
    const quint32 a = quint32(number(parent, name, 0, proto::kMemorySize - 1));
    if (a < proto::kSystemArea.start || a + length > proto::kSystemArea.end)
      fail(name, QStringLiteral("must lie in the system area %1..%2, not %3")
                     .arg(hex(proto::kSystemArea.start), hex(proto::kSystemArea.end - 1), hex(a)));
    return a;
  }
  // asText is set before parsing, so the failure message and the caller both see the text as
  // written.
  quint32 address(pugi::xml_node parent, const char* name, QString* asText) const {
    *asText = text(parent, name);
    const auto a = parseAddress(*asText);
    if (!a) fail(name, QStringLiteral("is not a valid IPv4 address: \"%1\"").arg(*asText));
    return *a;
  }

 private:
  QString where_;
};

// Each comma-separated part must be a number from 0 to 255, and a malformed list fails as a whole.
QByteArray byteList(const Reader& r, const QString& text) {
  QByteArray out;
  for (const QString& part : text.split(QLatin1Char(','))) {
    const auto v = readInt(part.trimmed());
    if (!v || *v < 0 || *v > 255)
      r.fail("Ope_WID_Data", QStringLiteral("must be a list of bytes separated by commas: \"%1\"").arg(text));
    out.append(char(*v));
  }
  // One byte less than a full payload, since the internal-data write sends a command byte ahead of
  // the data.
  if (out.size() > proto::kMaxPayload - 1) r.fail("Ope_WID_Data", QStringLiteral("is too long"));
  return out;
}

// Fields are read in document order, and the first fault names this operation's number.
JobOperation readOperation(pugi::xml_node op, int number, const Job& job) {
  const Reader r(QStringLiteral("Operation %1: ").arg(number));
  JobOperation o;
  o.number = number;
  o.protectionEnabled = r.text(op, "Ope_Protection_Enabled");
  if (!o.protectionEnabled.isEmpty() && o.protectionEnabled != QLatin1String("0") &&
      o.protectionEnabled != QLatin1String("1"))
    r.fail("Ope_Protection_Enabled", QStringLiteral("must be empty, 0 or 1"));
  o.goToBootBefore = r.flag(op, "Ope_GoToBoot_Before");
  o.goToAppBefore = r.flag(op, "Ope_GoToApp_Before");
  // An empty Ope_IP_Address means the operation targets the job's own converter, both address and
  // text.
  if (r.text(op, "Ope_IP_Address").isEmpty()) {
    o.address = job.address;
    o.addressText = job.addressText;
  } else {
    o.address = r.address(op, "Ope_IP_Address", &o.addressText);
  }
  o.port = r.port(op, "Ope_Port");
  o.portSec = r.port(op, "Ope_Port_Sec");
  o.eraseMemory = r.flag(op, "Ope_Erase_Memory");
  o.fileName = r.text(op, "Ope_FileName");
  o.start = quint32(r.number(op, "Ope_Start_Address", 0, proto::kMemorySize - 1));
  o.memoryType = int(r.number(op, "Ope_Memory_Type", 0, 0));
  o.bankType = int(r.number(op, "Ope_Bank_Type", 1, 2));
  o.readBack = r.flag(op, "Ope_Read_Back");
  o.writeCss = r.flag(op, "Ope_Write_CSS");
  o.cssAddress = r.systemAddress(op, "Ope_Address_CSS", 13);
  o.cssCommand = quint8(r.number(op, "Ope_Command_CSS", 0, 255));
  o.writeInternalData = r.flag(op, "Ope_Write_Internal_Data");
  o.widCommand = quint8(r.number(op, "Ope_WID_Command", 0, 255));
  // Ope_WID_Data is read before Ope_WID_Address because the address check needs the data's length.
  o.widData = byteList(r, r.text(op, "Ope_WID_Data"));
  o.widAddress = r.systemAddress(op, "Ope_WID_Address", int(o.widData.size()));
  o.goToAppAfter = r.flag(op, "Ope_GoToApp_After");

  // The image: readable, not empty, and inside its bank at its start address.
  const QString shown = QDir::toNativeSeparators(o.fileName);
  if (o.fileName.isEmpty()) r.fail("Ope_FileName", QStringLiteral("is empty"));
  // Only a plain file: a folder or a device (which might never end) is no image.
  const QString path = QDir::fromNativeSeparators(o.fileName);
  const QFileInfo info(path);
  const auto cannotRead = [&](const QString& why) {
    r.fail("Ope_FileName", QStringLiteral("names %1, which cannot be read: %2").arg(shown, why));
  };
  const auto tooLarge = [&] {
    r.fail("Ope_FileName", QStringLiteral("names %1, which is larger than the converter's memory").arg(shown));
  };
  if (!info.exists()) cannotRead(QStringLiteral("it does not exist"));
  if (!info.isFile()) cannotRead(QStringLiteral("it is not a file"));
  // Sizes are checked before a byte is read: an image larger than its bank is never loaded.
  WholeFile image = readWholeFile(path, qint64(proto::kMemorySize), [&] {
    if (info.size() > qint64(proto::kMemorySize)) tooLarge();
    if (info.size() > 0 && !proto::inBank(o.bankType, o.start, quint32(info.size())))
      r.fail("Ope_FileName", QStringLiteral("names %1, whose %2 bytes at %3 do not fit in bank %4")
                                 .arg(shown)
                                 .arg(info.size())
                                 .arg(hex(o.start))
                                 .arg(o.bankType));
  });
  // A read that hits the size limit gets the same message as the size check, because the file may
  // have grown after it was examined.
  if (image.failure == WholeFile::Failure::TooLarge) tooLarge();
  if (!image) cannotRead(image.reason);
  o.image = std::move(image.bytes);
  // The emptiness and bank checks are repeated on the bytes actually read, since these can differ
  // from the size seen earlier. For example, a file examined empty skips the bank check but may
  // hold bytes now.
  if (o.image.isEmpty()) r.fail("Ope_FileName", QStringLiteral("names %1, which is empty").arg(shown));
  if (!proto::inBank(o.bankType, o.start, quint32(o.image.size())))
    r.fail("Ope_FileName", QStringLiteral("names %1, whose %2 bytes at %3 do not fit in bank %4")
                               .arg(shown)
                               .arg(o.image.size())
                               .arg(hex(o.start))
                               .arg(o.bankType));
  return o;
}

}  // namespace

bool readJob(const QString& path, Job* job, QString* error) {
  // The program writes a job of a few kilobytes; a file far larger is no job of ours and is not
  // read whole.
  if (const QFileInfo info(path); info.isFile() && info.size() > kMaxJobFileSize) {
    if (error)
      *error = QStringLiteral("%1: the job file holds %2 bytes; a job holds at most %3")
                   .arg(QDir::toNativeSeparators(path))
                   .arg(info.size())
                   .arg(kMaxJobFileSize);
    return false;
  }
  pugi::xml_document doc;
  if (!xml::load(doc, path, error)) return false;
  try {
    // An empty prefix, because device-wide elements belong to no operation.
    const Reader r(QString{});
    const pugi::xml_node root = xml::root(doc);
    if (QLatin1String(root.name()) != QLatin1String("Ethernet_Update"))
      throw JobFault{QStringLiteral("the root element is %1, not Ethernet_Update").arg(QString::fromUtf8(root.name()))};
    Job j;
    const QString version = r.text(root, "Version");
    if (version != QLatin1String("1000"))
      r.fail("Version", QStringLiteral("is \"%1\"; this updater reads version 1000").arg(version));
    j.title = r.text(root, "Title");
    j.address = r.address(root, "IP_Address_Dev", &j.addressText);
    j.applicationPort = r.port(root, "Application_Port");
    j.bootPort = r.port(root, "Boot_Port");
    j.bootPortSec = r.port(root, "Boot_Port_Sec");
    j.protectionAddress = r.systemAddress(root, "Address_Protection", 6);
    // Called only to require the Protections element to exist; its text is not used.
    r.text(root, "Protections");
    int count = 0;
    for (pugi::xml_node p = root.child("Protections").child("Protection"); p; p = p.next_sibling("Protection")) {
      // The count is checked before storing, so a fourth Protection fails instead of writing past
      // the three-entry array.
      if (count == 3) r.fail("Protections", QStringLiteral("must hold three Protection elements, not more"));
      const auto v = readInt(xml::text(p).trimmed());
      // Each protection is a 12-bit value, so 0x1000 or a negative number fails.
      if (!v || *v < 0 || *v > 0xFFF)
        r.fail("Protection", QStringLiteral("must be a value from 0x000 to 0xFFF: \"%1\"").arg(xml::text(p)));
      j.protections[size_t(count++)] = quint16(*v);
    }
    if (count != 3) r.fail("Protections", QStringLiteral("must hold three Protection elements, not %1").arg(count));
    r.text(root, "Operations");
    // Every image is read before the first packet goes out, so the operations are counted
    // before any image is read: a job never asks for more than kMaxOperations images in memory.
    int operations = 0;
    // This first pass only counts, so a job with too many operations fails before any image is
    // loaded.
    for (pugi::xml_node op = root.child("Operations").child("Operation"); op; op = op.next_sibling("Operation"))
      if (++operations > kMaxOperations)
        r.fail("Operations", QStringLiteral("holds more than %1 Operation elements").arg(kMaxOperations));
    int number = 0;
    for (pugi::xml_node op = root.child("Operations").child("Operation"); op; op = op.next_sibling("Operation"))
      j.operations.push_back(readOperation(op, ++number, j));
    if (j.operations.empty()) r.fail("Operations", QStringLiteral("holds no Operation"));
    *job = std::move(j);
    return true;
  } catch (const JobFault& f) {
    // Every fault is reported as "<path>: <text>", with the path in native separators.
    if (error) *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.text);
    return false;
  }
}

}  // namespace kv::updater
