#include "tables/table_file.h"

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
    for (int c = 1; c < columns; ++c) {
      const ColumnSpec& spec = layout.column(c);
      const pugi::xml_attribute a = node.attribute(spec.attribute);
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

void writeRows(pugi::xml_node parent, const Table& table, int count) {
  const TableLayout& layout = table.layout();
  const int columns = layout.columnCount();
  QByteArray utf8;
  for (int r = 1; r <= count; ++r) {
    pugi::xml_node row = parent.append_child("row");
    for (int c = 1; c < columns; ++c) {
      utf8 = table.cell(r, c).toUtf8();
      row.append_attribute(layout.column(c).attribute).set_value(utf8.constData());
    }
  }
}

}  // namespace kv
