#pragma once
// The J1939 frame tables: J1939_Rec_Frames.xml and J1939_Send_Frames.xml and the checks of the
// receive and send windows.
#include <memory>
#include <optional>
#include <vector>

#include "common/check_failure.h"
#include "tables/layouts.h"
#include "tables/table_file.h"

namespace kv {

// The largest total of captured bytes (receive) and of sent bytes (send).
constexpr int NUM_BYTE_IN = 1440;
constexpr int NUM_BYTE_OUT = 1440;
// The largest transport-protocol parameter group.
constexpr int kMaxTpBytes = 1785;

// Receive table: the active part ends at the first empty PGN cell (a cell of blanks does not).
int receiveActiveRows(const Table& t);
// The faults are worded from `texts`; `kept`, when given, receives the loaded document (nothing
// for a missing file) for the compiler.
LoadReport readReceiveFile(const QString& path, Table& t, const TextTable& texts,
                           std::shared_ptr<ProjectXml>* kept = nullptr);
QByteArray serializeReceiveFile(const Table& t);
bool writeReceiveFile(const QString& path, const Table& t, QString* error);
std::optional<CheckFailure> firstReceiveFailure(const Table& t);
// Every failing check; `fromWellFormedFile` as for allPublishFailures().
std::vector<CheckFailure> allReceiveFailures(const Table& t, bool fromWellFormedFile = false);

// Send table: the file holds the rows before the first empty Priority cell. The checks cover
// every row that is written, and any row below that still holds a PGN (so a PGN without a
// Priority is caught too): they stop at the first row whose Priority and PGN are both empty.
int sendWrittenRows(const Table& t);
int sendCheckedRows(const Table& t);
// Reads the file; a row's T_Type ("ON DATA CHANGE" or "ON TIMER", any case) ticks its column in
// place of the three check-box attributes; a missing or empty TP_NByte reads as "8".
LoadReport readSendFile(const QString& path, Table& t, const TextTable& texts,
                        std::shared_ptr<ProjectXml>* kept = nullptr);
QByteArray serializeSendFile(const Table& t);
bool writeSendFile(const QString& path, const Table& t, QString* error);
std::optional<CheckFailure> firstSendFailure(const Table& t);
std::vector<CheckFailure> allSendFailures(const Table& t, bool fromWellFormedFile = false);

// The bytes of the converter's input (receive) or output (send) array that a row's data takes,
// as "first-last", counted the way the compiler lays the arrays out: the rows the file holds
// follow one another, each taking its N Byte count (8 when the cell is empty or no number).
// Empty for a row that takes no bytes or that the file does not hold.
QString receiveInputBytes(const Table& t, int row);
QString sendOutputBytes(const Table& t, int row);

}  // namespace kv
