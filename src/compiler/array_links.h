#pragma once
// Which frame rows a topic row meets in the converter's arrays, by the compiler's rules: the
// receive frames fill the input array one row after another and a publish topic reads its
// Dimension bytes from its Position; a subscribe topic writes its bytes (its Position and
// Dimension, or where its template's markers say) into the output array and the send frames take
// them one row after another. The topic window shows the result beside each row.
#include <optional>
#include <vector>

#include <QString>

#include "text/texts.h"

namespace kv {

class Table;

// The bytes [begin, end) of an array.
struct ByteSpan {
  qint64 begin = 0, end = 0;
};

// A frame row of the file and the bytes its data takes.
struct FrameBytes {
  int row = 0;
  ByteSpan bytes;
  QString pgn, sa, mnemonic;
};
// The receive rows that fill bytes of the input array, and the send rows that take bytes of the
// output array, in file order (rows of no bytes are left out).
std::vector<FrameBytes> receiveFrameBytes(const Table& receive);
std::vector<FrameBytes> sendFrameBytes(const Table& send);

// The bytes a publish row reads and a subscribe row writes; nothing for a row the file does not
// hold or one of no bytes. `fileRows`, when known, is the number of rows the file holds (the
// table's active part); it is worked out otherwise.
std::optional<ByteSpan> publishReadBytes(const Table& publish, int row, int fileRows = -1);
std::optional<ByteSpan> subscribeWrittenBytes(const Table& subscribe, int row, int fileRows = -1);

struct ArrayLink {
  QString text;          // the frame rows in short, for the cell
  QString hint;          // one line per frame row with its bytes, and what nobody fills
  bool warning = false;  // publish: some of the bytes are filled by no receive row
};
// The receive rows whose bytes a publish row reads, and the send rows that take the bytes a
// subscribe row writes, in words of `texts`.
ArrayLink publishSources(const TextTable& texts, const Table& publish, int row, const std::vector<FrameBytes>& receive,
                         int fileRows = -1);
ArrayLink subscribeTakers(const TextTable& texts, const Table& subscribe, int row, const std::vector<FrameBytes>& send,
                          int fileRows = -1);

}  // namespace kv
