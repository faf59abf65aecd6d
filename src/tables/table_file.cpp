#include "tables/table_file.h"

#include <cstring>
#include <string>

#include "common/xml.h"
#include "shell/texts.h"

namespace kv {

bool readRows(pugi::xml_node parent, Table& table, const QString& file, const QString& element,
              LoadReport& report) {
  const TableLayout& layout = table.layout();
  const int columns = layout.columnCount();
  int row = 0, total = 0;
  for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element) continue;
    ++total;
    if (row == table.rowCount()) continue;  // counted, not loaded
    ++row;
    // Files written by the program hold the attributes in column order: try the next one first.
    pugi::xml_attribute next = node.first_attribute();
    for (int c = 1; c < columns; ++c) {
      const ColumnSpec& spec = layout.column(c);
      pugi::xml_attribute a;
      if (next && std::strcmp(next.name(), spec.attribute) == 0) {
        a = next;
        next = next.next_attribute();
      } else {
        a = node.attribute(spec.attribute);
      }
      if (a) {
        table.setCell(row, c, QString::fromUtf8(a.value()));
        continue;
      }
      switch (spec.missing) {
        case WhenMissing::Empty: table.setCell(row, c, QString()); break;
        case WhenMissing::No: table.setCell(row, c, QStringLiteral("N")); break;
        case WhenMissing::Default: table.setCell(row, c, spec.defaultText); break;
        case WhenMissing::Fails:
          table.clearRow(row);
          report.fail(T(1105).arg(file).arg(row).arg(element, QLatin1String(spec.attribute)));
          return false;
      }
    }
  }
  if (total > row) {
    report.rowsLeftOut = total - row;
    report.fail(T(1103).arg(file, element).arg(total).arg(table.rowCount()));
  }
  return true;
}

namespace {

// The UTF-8 bytes of `text` in `out`, reusing its storage (most cells are plain ASCII).
void toUtf8(const QString& text, std::string& out) {
  out.clear();
  for (QChar ch : text) {
    if (ch.unicode() >= 0x80) {
      const QByteArray bytes = text.toUtf8();
      out.assign(bytes.constData(), size_t(bytes.size()));
      return;
    }
    out.push_back(char(ch.unicode()));
  }
}

}  // namespace

void writeRows(pugi::xml_node parent, const Table& table, int count) {
  const TableLayout& layout = table.layout();
  const int columns = layout.columnCount();
  std::string utf8;
  for (int r = 1; r <= count; ++r) {
    pugi::xml_node row = parent.append_child("row");
    for (int c = 1; c < columns; ++c) {
      toUtf8(table.cell(r, c), utf8);
      row.append_attribute(layout.column(c).attribute).set_value(utf8.c_str());
    }
  }
}

}  // namespace kv
