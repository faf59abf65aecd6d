#pragma once
// The one reader of the project's XML files. The parameter window, the table windows, `check` and
// the compiler all load a project file through it, so that they read the same document with the
// same flags and agree on whether it is usable: a file that is not well-formed XML (also one that
// pugixml alone would take without a word: a repeated attribute, a second root, an undeclared
// entity, a character XML forbids, bytes that are not UTF-8, an encoding other than UTF-8) is
// reported with the file, line, column and reason.
#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

#include "common/flat_xml.h"

namespace kv {

enum class ProjectFileKind { ParGen, Topics, ReceiveFrames, SendFrames };

// How the program reads and writes one kind of project file.
struct ProjectFileFormat {
  const char* fileName;  // its name in the project folder
  const char* rootName;  // the root element the program writes (readers take any root)
  unsigned readFlags;    // pugixml parse flags
  int rowLimit;          // most rows of one table in the file (0: a file without rows)
};
const ProjectFileFormat& projectFileFormat(ProjectFileKind kind);

// How a reader wants a project file: as pugixml's tree (the windows, which edit it), or as flat
// arrays of its elements (the compiler's table steps, which only read it).
enum class ProjectXmlForm { Tree, Flat };

// A loaded project file. The document is parsed in place in `bytes`, so both live together.
struct ProjectXml {
  // The tree; in the flat form it is empty whenever the flat arrays could be read straight from
  // the bytes.
  pugi::xml_document doc;
  // The flat form: the elements (views into `bytes` or `doc`); when the file cannot be used as
  // it stands, those of what pugixml could read of it.
  xml::FlatXml flat;
  QByteArray bytes;
  // Why the file cannot be used as it stands: it cannot be read, or it is not a well-formed XML
  // document. Empty when it can.
  QString error;

  pugi::xml_node root() const { return doc.document_element(); }
  xml::FlatNode flatRoot() const { return xml::FlatNode::root(flat); }
  // Something of the file could be read, in either form.
  bool hasRoot() const { return !flat.elements.empty() || root(); }
  bool ok() const { return error.isEmpty(); }
};

// Reads `path` and parses it. Returns true when it is a well-formed document with a root element.
// Otherwise returns false with `out.error` set; `out.doc` then holds what could be read of it
// (everything pugixml accepted, or nothing when the file could not be read or parsed at all), so
// that a window can show it.
bool loadProjectXml(const QString& path, ProjectFileKind kind, ProjectXml& out,
                    ProjectXmlForm form = ProjectXmlForm::Tree);
// Same for bytes already in memory; `what` names them in the messages.
bool parseProjectXml(QByteArray bytes, const QString& what, ProjectFileKind kind, ProjectXml& out,
                     ProjectXmlForm form = ProjectXmlForm::Tree);

// The rows of a table element: its element children, in document order.
template <typename F>
int forEachRow(pugi::xml_node table, F&& f) {
  int n = 0;
  for (pugi::xml_node row = table.first_child(); row; row = row.next_sibling())
    if (row.type() == pugi::node_element) f(row, ++n);
  return n;
}

}  // namespace kv
