#pragma once
// Reading and writing rows of a table file: one element per row whose attributes are the cells.
#include <string>

#include <QString>
#include <pugixml.hpp>

#include "tables/table.h"

namespace kv {

// What reading a table file gave.
struct LoadReport {
  // False when the file could not be read whole: not readable, not well-formed, lacking an
  // element or attribute that it must hold, or holding more rows than the table.
  bool complete = true;
  // What the user is told, empty when the file was read whole (or does not exist).
  QString problem;
  // Rows of the file beyond the table that were not loaded.
  int rowsLeftOut = 0;

  void fail(const QString& text) {
    complete = false;
    if (!problem.isEmpty()) problem += u'\n';
    problem += text;
  }
};

// Loads a table file into `doc`, parsing in place in `storage` (which must outlive `doc`). On
// failure returns false with the XML helper's reason (file, parser message, line and column).
bool loadTableFile(pugi::xml_document& doc, QByteArray& storage, const QString& path, QString* error);

// Fills rows 1, 2, ... of `table` from the element children of `parent`, in document order, each
// attribute into its column and missing ones by the column's rule; the rows below stay empty. Returns false (with the reason
// in `report`) at the first row lacking an attribute that it must hold; that row stays empty, the
// rows before it stay loaded. Rows beyond the table are counted in report.rowsLeftOut and reported. `file` and
// `element` name the file and the table's element in the messages.
bool readRows(pugi::xml_node parent, Table& table, const QString& file, const QString& element,
              LoadReport& report);

// Appends `element` holding one `row` element per row 1..count (an empty element when there is
// none), each with every column's attribute in column order, each the cell's text as it stands.
// The bytes are those the XML helper writes for the same document (UTF-8, no indentation,
// control characters as character references), so multi-line texts come back unchanged.
void appendRowsXml(std::string& out, const char* element, const Table& table, int count);
// Appends the version comment that follows the root element.
void appendVersionComment(std::string& out);

}  // namespace kv
