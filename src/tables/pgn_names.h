#pragma once
// The names of the well-known J1939 parameter groups (pgn_names.tsv, built into the program):
// shown as the hint of a PGN cell and of its row in the frame tables, and found by Find.
#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace kv {

class Table;

struct PgnName {
  uint32_t first = 0, last = 0;  // a group, or a range of groups (Proprietary B)
  QString acronym, name;
};

// The well-known group `pgn` belongs to, nothing for one the list does not hold. A group of the
// PDU1 format (its second byte below 240) is looked up without its destination byte.
std::optional<PgnName> pgnName(uint32_t pgn);
// "EEC1: Electronic Engine Controller 1" for the PGN of a frame row (its DP cell gives the data
// page when the PGN cell holds a number below 65536); empty when the cell holds no known group.
QString pgnHint(const QString& pgnCell, const QString& dpCell);
// The hint of a receive or send table's row.
QString receiveRowHint(const Table& t, int row);
QString sendRowHint(const Table& t, int row);

// Every line of a list in the built-in format that is not a comment or blank, parsed; false with
// the line number of the first line that is not "PGN<tab>acronym<tab>name".
bool parsePgnList(const QByteArray& text, std::vector<PgnName>* out, int* badLine);
// The built-in list, in the order of the file.
const std::vector<PgnName>& builtInPgnList();

}  // namespace kv
