#pragma once
// A table as CSV: UTF-8, CR LF rows, a header row of the file's attribute names, a field holding
// a comma, a quote or a line break between double quotes with its quotes doubled.
#include <QByteArray>
#include <QString>

#include "tables/table.h"
#include "text/texts.h"

namespace kv {

// Rows 1..rows of the table, every column (hidden ones too) in file order.
QByteArray tableToCsv(const Table& table, int rows);
// Empties the table and fills it from `csv`. The header names columns by attribute, in any order;
// a column the header does not name stays empty (check boxes read "N", columns with a default
// take it). False with `error` set, and the table untouched, for an unknown or repeated name, a
// row with more fields than the header, unbalanced quotes, or more rows than the table holds; the
// error is worded from `texts`.
bool tableFromCsv(const QByteArray& csv, Table& table, const TextTable& texts, QString* error);

}  // namespace kv
