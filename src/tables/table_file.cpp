#include "tables/table_file.h"

#include <cstring>
#include <string>
#include <vector>

#include <QFileInfo>

#include "common/path_guard.h"
#include "common/xml.h"
#include "text/text_ids.h"

namespace kv {

namespace {

// True when `text` is exactly the plain ASCII bytes value[0..size).
bool sameAscii(const QString& text, const char* value, size_t size) {
  if (size_t(text.size()) != size) return false;
  const QChar* q = text.constData();
  for (size_t i = 0; i < size; ++i) {
    const unsigned char b = static_cast<unsigned char>(value[i]);
    if (b >= 0x80 || q[i].unicode() != b) return false;
  }
  return true;
}

}  // namespace

QString missingElementText(const TextTable& texts, const QString& file, const QString& element) {
  return texts.at(Txt::CannotBeReadItHas).arg(file, element);
}

QString missingAttributeText(const TextTable& texts, const QString& file, int row, const QString& element,
                             const QString& attribute) {
  return texts.at(Txt::CannotBeReadRowOf).arg(file).arg(row).arg(element, attribute);
}

QString tooManyRowsText(const TextTable& texts, const QString& file, const QString& element, int rows, int limit) {
  return texts.at(Txt::HoldsRowsButTheConverter).arg(file, element).arg(rows).arg(limit);
}

bool loadTableFile(const QString& path, ProjectFileKind kind, ProjectXml& out, LoadReport& report) {
  if (const QString outside = linkOutsideItsFolder(path); !outside.isEmpty()) {
    out.doc.reset();
    out.flat.clear();
    out.error = outside;
    report.fail(outside);
    return false;
  }
  if (!QFileInfo::exists(path)) {
    out.doc.reset();
    out.flat.clear();
    return true;
  }
  if (loadProjectXml(path, kind, out, ProjectXmlForm::Flat)) return true;
  report.fail(out.error);
  return false;
}

bool readRows(xml::FlatNode parent, Table& table, const QString& file, const QString& element, LoadReport& report,
              const TextTable& texts) {
  const TableLayout& layout = table.layout();
  const int columns = layout.columnCount();
  // Tables repeat a column's value from row to row ("N", "Int", a template...): the text of the
  // last row that converted it is shared when the bytes are the same, which spares most
  // conversions (the cache starts as the empty text).
  struct Last {
    std::string_view bytes;  // in the document, which outlives the reading
    QString text;
  };
  std::vector<Last> last(static_cast<size_t>(columns));
  std::vector<std::string_view> names(static_cast<size_t>(columns));
  for (int c = 1; c < columns; ++c) names[size_t(c)] = layout.column(c).attribute;
  int row = 0, total = 0;
  for (xml::FlatNode node = parent.firstChild(); node; node = node.nextSibling()) {
    ++total;
    if (row == table.rowCount()) continue;  // counted, not loaded
    ++row;
    // Files written by the program hold the attributes in column order: try the next one first.
    const xml::FlatXml::Attribute* const begin = node.attributesBegin();
    const xml::FlatXml::Attribute* const end = node.attributesEnd();
    const xml::FlatXml::Attribute* next = begin;
    for (int c = 1; c < columns; ++c) {
      const ColumnSpec& col = layout.column(c);
      const std::string_view name = names[size_t(c)];
      const xml::FlatXml::Attribute* a = nullptr;
      if (next != end && next->name == name) {
        a = next++;
      } else {
        for (const xml::FlatXml::Attribute* k = begin; k != end; ++k)
          if (k->name == name) {
            a = k;
            break;
          }
      }
      if (a) {
        const char* value = a->value.data();
        const size_t size = a->value.size();
        if (sameAscii(table.cell(row, c), value, size)) continue;  // shown again: the cell is right
        Last& l = last[size_t(c)];
        if (l.bytes.size() != size || std::memcmp(l.bytes.data(), value, size) != 0) {
          l.bytes = a->value;
          l.text = QString::fromUtf8(value, qsizetype(size));
        }
        table.setCell(row, c, l.text);
        continue;
      }
      switch (col.missing) {
        case WhenMissing::Empty: table.setCell(row, c, QString()); break;
        case WhenMissing::No: table.setCell(row, c, QStringLiteral("N")); break;
        case WhenMissing::Default: table.setCell(row, c, col.defaultText); break;
        case WhenMissing::Fails:
          table.clearRowsFrom(row);
          report.fail(missingAttributeText(texts, file, row, element, QLatin1String(col.attribute)));
          return false;
      }
    }
  }
  table.clearRowsFrom(row + 1);
  if (total > row) {
    report.rowsLeftOut = total - row;
    report.fail(texts.at(Txt::HoldsRowsMoreThanThe).arg(file, element).arg(total).arg(table.rowCount()),
                tooManyRowsText(texts, file, element, total, table.rowCount()));
  }
  return true;
}

namespace {

// Appends one byte of an attribute value with the escapes the XML helper's writer uses: & < "
// and tab, line feed and carriage return as character references. The other control characters
// cannot stand in an XML 1.0 file in any form: each becomes U+FFFD, as in the XML helper.
inline void appendEscaped(std::string& out, unsigned char ch) {
  switch (ch) {
    case '&': out.append("&amp;", 5); break;
    case '<': out.append("&lt;", 4); break;
    case '"': out.append("&quot;", 6); break;
    default:
      if (ch < 32 && ch != '\t' && ch != '\n' && ch != '\r') {
        out.append("\xEF\xBF\xBD", 3);
      } else if (ch < 32) {
        const char ref[5] = {'&', '#', char('0' + ch / 10), char('0' + ch % 10), ';'};
        out.append(ref, 5);
      } else {
        out.push_back(char(ch));
      }
  }
}

// The value ends at a NUL character, as it does for the XML helper.
void appendValue(std::string& out, const QString& text) {
  const size_t mark = out.size();
  for (QChar qc : text) {
    const char16_t ch = qc.unicode();
    if (ch == 0) return;
    if (ch >= 0x80) {  // not plain ASCII: start again from the UTF-8 bytes
      out.resize(mark);
      const QByteArray utf8 = xml::storableText(text).toUtf8();
      for (const char* p = utf8.constData(); *p; ++p) appendEscaped(out, static_cast<unsigned char>(*p));
      return;
    }
    appendEscaped(out, static_cast<unsigned char>(ch));
  }
}

}  // namespace

void appendRowsXml(std::string& out, const char* element, const Table& table, int count) {
  out.append("<").append(element);
  if (count <= 0) {
    out.append("/>");
    return;
  }
  out.append(">");
  const TableLayout& layout = table.layout();
  const int columns = layout.columnCount();
  for (int r = 1; r <= count; ++r) {
    out.append("<row");
    for (int c = 1; c < columns; ++c) {
      out.append(" ").append(layout.column(c).attribute).append("=\"");
      appendValue(out, table.cell(r, c));
      out.push_back('"');
    }
    out.append("/>");
  }
  out.append("</").append(element).append(">");
}

void appendVersionComment(std::string& out) { out.append("<!--").append(xml::kVersionComment).append("-->"); }

}  // namespace kv
