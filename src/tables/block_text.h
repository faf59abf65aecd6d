#pragma once
// Blocks of cells as the text spreadsheets exchange on the clipboard: cells separated by tabs,
// rows ended by CR LF, a cell holding a tab, a line break or a leading quote written between
// double quotes with its quotes doubled.
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

using CellBlock = QList<QStringList>;

// Every row ends with CR LF, the last one too (as spreadsheets copy).
QString blockToText(const CellBlock& block);
// Reads rows ended by CR LF, LF or CR; a final line break adds no row. Text without a tab or line
// break is one cell.
CellBlock blockFromText(const QString& text);

}  // namespace kv
