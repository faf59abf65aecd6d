#pragma once
// Reading and writing rows of a table file: one element per row whose attributes are the cells.
#include <string>

#include <QString>
#include <QStringList>
#include <pugixml.hpp>

#include "project/project_xml.h"
#include "tables/table.h"
#include "text/texts.h"

namespace kv {

// The sentences in which every reader of a table file (the windows, `check` and the compiler)
// names its faults, from `texts`. `file` is the file's path as shown to the user.
QString missingElementText(const TextTable& texts, const QString& file, const QString& element);
QString missingAttributeText(const TextTable& texts, const QString& file, int row, const QString& element,
                             const QString& attribute);
QString tooManyRowsText(const TextTable& texts, const QString& file, const QString& element, int rows, int limit);

// What reading a table file gave.
struct LoadReport {
  // False when the file could not be read whole: not readable, not well-formed, lacking an
  // element or attribute that it must hold, or holding more rows than the table.
  bool complete = true;
  // What the window tells the user, empty when the file was read whole (or does not exist).
  QString problem;
  // The same faults as the compiler words them (it refuses such a file): one sentence each.
  QStringList faults;
  // Rows of the file beyond the table that were not loaded.
  int rowsLeftOut = 0;

  void fail(const QString& text) { fail(text, text); }
  // `text` for the window, `fault` as the compiler says it.
  void fail(const QString& text, const QString& fault) {
    complete = false;
    if (!problem.isEmpty()) problem += u'\n';
    problem += text;
    faults << fault;
  }
};

// Loads a table file of `kind` through the project's reader, in the flat form. Returns false when
// the file exists but cannot be used as it stands (the reason goes into `report`); `out` then
// holds what could be read of it. A missing file gives true and an empty document.
bool loadTableFile(const QString& path, ProjectFileKind kind, ProjectXml& out, LoadReport& report);

// Fills rows 1, 2, ... of `table` from the element children of `parent`, in document order, each
// attribute into its column and missing ones by the column's rule; the rows below stay empty. Returns false (with the reason
// in `report`) at the first row lacking an attribute that it must hold; that row stays empty, the
// rows before it stay loaded. Rows beyond the table are counted in report.rowsLeftOut and reported. `file` and
// `element` name the file and the table's element in the messages, worded from `texts`.
bool readRows(xml::FlatNode parent, Table& table, const QString& file, const QString& element, LoadReport& report,
              const TextTable& texts);

// Appends `element` holding one `row` element per row 1..count (an empty element when there is
// none), each with every column's attribute in column order, each the cell's text as it stands.
// The bytes are those the XML helper writes for the same document (UTF-8, no indentation,
// control characters as character references), so multi-line texts come back unchanged.
void appendRowsXml(std::string& out, const char* element, const Table& table, int count);
// Appends the version comment that follows the root element.
void appendVersionComment(std::string& out);

}  // namespace kv
