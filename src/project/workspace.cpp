/*
 * Sets up the folders beside the program, reads and writes the settings file, and switches the
 * active project. prepareFolders has to run first: it fixes Exe_Path, and the settings file and
 * Projects_Path derive from it, so readSettings, Save_Setting, activateProject and createProject
 * all depend on it. readSettings resets every setting to its default before reading, and
 * Save_Setting writes the same groups back in the form readSettings accepts. activateProject,
 * clearProject and createProject each end with Set_Files, so Step_Files and the four named step
 * files are recomputed after each of them changes Project_Path.
 */
#include "project/workspace.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>

#include "common/path_guard.h"
#include "common/xml.h"
#include "project/project_files.h"

namespace kv {

bool Workspace::prepareFolders(const QString& exePath, QString* error) {
  // cleanPath drops a trailing separator and redundant parts, so a program folder given as
  // "C:/Kolvane/" yields "C:/Kolvane" and "C:/Kolvane/MASTER", with no doubled slash.
  Exe_Path = QDir::cleanPath(exePath);
  Master_Path = Exe_Path + QStringLiteral("/MASTER");
  Projects_Path = Exe_Path + QStringLiteral("/PROJECTS");
  Language_Path = Exe_Path + QStringLiteral("/LANGUAGE");
  bool ok = true;
  for (const QString& dir : {Master_Path, Projects_Path, Language_Path}) {
    // A folder that already exists is left as it is. mkdir creates one level only, so Exe_Path
    // itself has to exist.
    if (QFileInfo(dir).isDir()) continue;
    if (!QDir().mkdir(dir)) {
      ok = false;
      // Only the first failure is worded, and only when the caller's string is still empty. The
      // loop still tries the remaining folders, so one folder that cannot be made does not stop
      // the others from being created.
      if (error && error->isEmpty())
        *error = QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(dir));
    }
  }
  return ok;
}

// Lists the step files of every model of the family, built from Project_Path as it stands when the
// call is made.
void Workspace::Set_Files() {
  static const char* const kFiles[] = {kParGenFileName,
                                       kTopicFileName,
                                       "M_Bus.xml",
                                       "ModbusM_SetAccess.xml",
                                       "ModbusTCPM_SetAccess.xml",
                                       "MQTT_Set_Access.xml",
                                       "CAN_Rec_Frames.xml",
                                       "CAN_Send_Frames.xml",
                                       "SDO_Server_CANopen.xml",
                                       "SDO_Client_CANopen.xml",
                                       "PDO_CANopen.xml",
                                       "DNETM_Net.xml",
                                       "DNETM_DefOff.xml",
                                       kReceiveFileName,
                                       kSendFileName,
                                       "NMEA_Rec_Frames.xml",
                                       "NMEA_Send_Frames.xml",
                                       "DMX_Default_Values.xml",
                                       "KNX_SetAccess.xml",
                                       "SNMP_Trap.xml",
                                       "SNMP_Manager.xml",
                                       "BACnet_Slave_SetAccess.xml",
                                       "DALI_Access.xml",
                                       "DALI2_Access.xml",
                                       "BACnet_Master_Access.xml"};
  // Cleared first, so that each call replaces the list rather than appending a second copy to it.
  Step_Files.clear();
  for (const char* f : kFiles) Step_Files << Project_Path + u'/' + QLatin1String(f);
  // The four named paths come from the same ProjectFiles::inFolder call that projectFiles uses, so
  // the fields and projectFiles() agree until Project_Path changes.
  const ProjectFiles files = ProjectFiles::inFolder(Project_Path);
  ParGen_File = files.ParGen_File;
  MQTT_Set_Topic_File = files.MQTT_Set_Topic_File;
  J1939_Rec_Frames_File = files.J1939_Rec_Frames_File;
  J1939_Send_Frames_File = files.J1939_Send_Frames_File;
}

// Computed afresh from Project_Path on every call, not read from the stored fields.
ProjectFiles Workspace::projectFiles() const { return ProjectFiles::inFolder(Project_Path); }

namespace {

// Window sizes and column widths are whole pixels up to this.
constexpr int kMaxPixels = 16384;

// "12 0 80": whole numbers from 0 to kMaxPixels separated by blanks; nothing when any is not.
std::optional<QList<int>> pixelList(const QString& text) {
  // Splits on single blanks and skips empty parts, so "12  0 80" gives {12, 0, 80}, while "12 -1"
  // or "12 x" gives nullopt. Text that is empty or only blanks gives an empty list, not nullopt,
  // which is why callers check isEmpty as well.
  QList<int> out;
  for (const QString& part : text.split(u' ', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int v = part.toInt(&ok);
    if (!ok || v < 0 || v > kMaxPixels) return std::nullopt;
    out << v;
  }
  return out;
}

// Decides which object names may become element names when writing. Only ASCII letters, digits,
// '_', '-' and '.' pass, and the first character must be a letter or '_'. "TFReceiveJ1939" passes;
// "1col" and "a b" fail. This keeps out any name that a strict reload could not parse.
bool isXmlName(const QString& name) {
  if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_')) return false;
  for (QChar c : name)
    if (c.unicode() > 0x7F || !(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.')) return false;
  return true;
}

// <lastwindows><TFReceiveJ1939><size>900 400</size><sga>44 64 ...</sga></TFReceiveJ1939>...:
// what cannot be read is left out, the rest is kept.
void readWindowLooks(pugi::xml_node group, std::map<QString, Workspace::WindowLook>& out) {
  // Each element child of the group is one window, and comments and text between them are skipped.
  // When the group is absent, pugixml's null node has no children, so nothing is read. A repeated
  // window or grid name overwrites the earlier one.
  for (pugi::xml_node w = group.first_child(); w; w = w.next_sibling()) {
    if (w.type() != pugi::node_element) continue;
    Workspace::WindowLook look;
    for (pugi::xml_node item = w.first_child(); item; item = item.next_sibling()) {
      if (item.type() != pugi::node_element) continue;
      const QString name = QString::fromUtf8(item.name());
      const std::optional<QList<int>> values = pixelList(QString::fromUtf8(item.child_value()));
      // An element with no text is skipped, so a grid is never stored without widths. Zero is
      // kept, because hidden columns are stored as 0.
      if (!values || values->isEmpty()) continue;
      if (name == u"size") {
        // A size needs exactly two numbers and both above 0. A size that fails this is dropped,
        // but the window is still kept if it has column lists.
        if (values->size() == 2 && values->at(0) > 0 && values->at(1) > 0) {
          look.width = values->at(0);
          look.height = values->at(1);
        }
      } else {
        look.columns[name] = *values;
      }
    }
    // A window with neither a size nor any columns is not stored. `out` is not cleared here;
    // readSettings clears Window_Looks before calling this.
    if (look.width > 0 || !look.columns.empty()) out[QString::fromUtf8(w.name())] = std::move(look);
  }
}

// Writes what readWindowLooks reads back. Clamping keeps every number inside pixelList's range, so
// a width of 20000 is written as 16384 and -5 as 0, and both load again next time.
void writeWindowLooks(pugi::xml_node group, const std::map<QString, Workspace::WindowLook>& looks) {
  auto joined = [](const QList<int>& values) {
    QStringList parts;
    for (int v : values) parts << QString::number(std::clamp(v, 0, kMaxPixels));
    return parts.join(u' ');
  };
  for (const auto& [window, look] : looks) {
    if (!isXmlName(window)) continue;
    // A window is written even when it has no size and no columns; readWindowLooks then drops it
    // on the next read.
    pugi::xml_node w = group.append_child(window.toUtf8().constData());
    if (look.width > 0 && look.height > 0) xml::appendTextElement(w, "size", joined({look.width, look.height}));
    for (const auto& [grid, widths] : look.columns)
      if (isXmlName(grid) && grid != u"size") xml::appendTextElement(w, grid.toUtf8().constData(), joined(widths));
  }
}

}  // namespace

// Returns an empty string both when the file is missing and when it was read; it returns text only
// when the file exists but cannot be loaded.
QString Workspace::readSettings() {
  Project_Name.clear();
  Project_Path.clear();
  Last_IP_Address = QStringLiteral("192.168.2.205");
  Language_Name = QStringLiteral("English");
  enable_internet = enable_update = enable_jump_field_tables = Double_Click_Auto_Size = false;
  Window_Looks.clear();

  const QString path = settingsFile();
  // A missing file is not a problem: the defaults set above stay.
  if (!QFileInfo::exists(path)) return {};
  pugi::xml_document doc;
  QString error;
  if (!xml::load(doc, path, &error, xml::kReadFlags, /*strict=*/true)) return error;  // read as a missing file

  const pugi::xml_node root = xml::root(doc);
  // A missing group gives nullopt, so the value_or defaults below apply. They match the reset
  // values above, so a missing group reads the same as no file at all.
  auto value = [&](const char* group, const char* key) -> std::optional<QString> {
    const pugi::xml_node g = root.child(group);
    if (!g) return std::nullopt;
    return xml::childText(g, key);
  };
  // Only the exact text "1" counts as on; "true", "yes" or " 1" all read as off.
  auto flag = [&](const char* key) { return value("lastinternet", key).value_or(QString()) == u"1"; };

  Project_Name = value("lastproj", "projectname").value_or(QString());
  Last_IP_Address = value("lastipadd", "ipaddress").value_or(QStringLiteral("192.168.2.205"));
  Language_Name = value("lastlang", "language").value_or(QStringLiteral("English"));
  enable_internet = flag("enable_internet");
  enable_update = flag("enable_update");
  enable_jump_field_tables = flag("enable_jump_field_tables");
  Double_Click_Auto_Size = flag("Double_Click_Auto_Size");
  readWindowLooks(root.child("lastwindows"), Window_Looks);
  return {};
}

// All four groups are written on every save. The flags are written as "1" or "0", the only form
// that flag() in readSettings turns back on.
bool Workspace::Save_Setting(QString* error) const {
  pugi::xml_document doc;
  pugi::xml_node root = xml::beginDocument(doc, "Conf_Settings");
  xml::appendTextElement(root.append_child("lastproj"), "projectname", Project_Name);
  xml::appendTextElement(root.append_child("lastipadd"), "ipaddress", Last_IP_Address);
  xml::appendTextElement(root.append_child("lastlang"), "language", Language_Name);
  pugi::xml_node net = root.append_child("lastinternet");
  auto bit = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
  xml::appendTextElement(net, "enable_internet", bit(enable_internet));
  xml::appendTextElement(net, "enable_update", bit(enable_update));
  xml::appendTextElement(net, "enable_jump_field_tables", bit(enable_jump_field_tables));
  xml::appendTextElement(net, "Double_Click_Auto_Size", bit(Double_Click_Auto_Size));
  // Only once a window was shown, so that a settings file stays as it was until then.
  if (!Window_Looks.empty()) writeWindowLooks(root.append_child("lastwindows"), Window_Looks);
  // The settings file holds its root element alone: no declaration, no comment.
  return xml::save(doc, settingsFile(), error, false);
}

QString Workspace::activateProject(const QString& name) {
  // Only a plain folder name can name a project: a settings file naming "../x" activates nothing.
  // A folder of PROJECTS that is a link leading elsewhere is not used either.
  QString problem;
  const QString path = Projects_Path + u'/' + name;
  // linkOutsideMessage is asked only for a plain, non-empty name. A name such as "../x", or a
  // plain name whose folder no longer exists, clears the project without any message.
  if (!name.isEmpty() && isPlainFolderName(name)) problem = linkOutsideMessage(path, Projects_Path);
  if (!name.isEmpty() && isPlainFolderName(name) && problem.isEmpty() && QFileInfo(path).isDir()) {
    Project_Name = name;
    Project_Path = path;
  } else {
    Project_Name.clear();
    Project_Path.clear();
  }
  // Set_Files runs in both branches, so the step file paths never keep pointing into a project
  // that was left.
  Set_Files();
  return problem;
}

void Workspace::clearProject() {
  Project_Name.clear();
  Project_Path.clear();
  Set_Files();
}

// Rejects control characters (0x00 to 0x1F and 0x7F) and the characters Windows forbids in names.
// "Plant 2" passes, while "Plant 2.", "a/b" and "x?" fail.
bool isPlainFolderName(const QString& name) {
  if (name.isEmpty() || name == u"." || name == u"..") return false;
  if (name.endsWith(u'.') || name.endsWith(u' ')) return false;
  for (QChar c : name) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7f) return false;
    switch (u) {
      case u'/':
      case u'\\':
      case u'<':
      case u'>':
      case u':':
      case u'"':
      case u'|':
      case u'?':
      case u'*': return false;
      default: break;
    }
  }
  return true;
}

NewProjectResult createProject(Workspace& ws, const QString& name, QString* error) {
  if (name.isEmpty()) return NewProjectResult::Empty;
  if (!isPlainFolderName(name)) return NewProjectResult::Invalid;
  const QString path = ws.Projects_Path + u'/' + name;
  // Compare as the file system does: on a case-insensitive one "Demo" exists when "DEMO" does;
  // on a case-sensitive one we still refuse names that differ only in letter case, so that a
  // project moves to Windows unharmed.
  if (QFileInfo::exists(path)) return NewProjectResult::Exists;
  // The listing includes files as well as hidden and system entries, so an existing file "demo"
  // also blocks the project "Demo".
  for (const QString& other :
       QDir(ws.Projects_Path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
    if (other.compare(name, Qt::CaseInsensitive) == 0) return NewProjectResult::Exists;
  // Both mkdir failures report Invalid, with the reason in `error`.
  if (!QDir().mkdir(path)) {
    if (error) *error = QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(path));
    return NewProjectResult::Invalid;
  }
  if (!QDir().mkpath(path + QStringLiteral("/bin"))) {
    if (error) *error = QStringLiteral("Cannot create the folder %1/bin").arg(QDir::toNativeSeparators(path));
    // Removes the new project folder again, so that a project without its bin folder is not left
    // behind.
    QDir().rmdir(path);
    return NewProjectResult::Invalid;
  }
  // The workspace changes only once both folders exist.
  ws.Project_Name = name;
  ws.Project_Path = path;
  ws.Set_Files();
  return NewProjectResult::Created;
}

QStringList listProjects(const Workspace& ws) {
  // QDir::Dirs lists links to folders as well. activateProject later refuses those leading outside
  // PROJECTS, as well as names that are not plain.
  return QDir(ws.Projects_Path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
}

}  // namespace kv
