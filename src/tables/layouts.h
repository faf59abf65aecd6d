#pragma once
// The columns of the four tables: headers, hints, editors, file attributes and load defaults.
#include "tables/table.h"

namespace kv {

// Real column positions (column 0 is the numbering column).
namespace pub {
enum : int {
  Topic = 1,
  Retained,
  QoS,
  DataType,
  Dimension,
  Position,
  IPAddress,
  FormatHex,
  InputTemplate,
  Template,
  OnChange,
  OnCMD,
  OnTimer,
  Time,
  Mnemonic
};
}
namespace sub {
enum : int {
  Topic = 1,
  Retained,
  QoS,
  DataType,
  Dimension,
  Position,
  IPAddress,
  Port,
  EthType,
  InputTemplate,
  FormatHex,
  Template,
  Mnemonic
};
}
namespace rec {
enum : int { DP = 1, PGN, SA, TP, TP_Start, TP_NByte, Delete, OnRequest, OnReq_Time, Mnemonic };
}
namespace snd {
enum : int { Priority = 1, DP, PGN, SA, TP_NByte, On_Request, On_Data_Change, On_Timer, SendTimer, Mnemonic };
}

const TableLayout& publishLayout();    // 1024 rows, 15 data columns
const TableLayout& subscribeLayout();  // 1024 rows, 13 data columns
const TableLayout& receiveLayout();    // 512 rows, 10 data columns
const TableLayout& sendLayout();       // 512 rows, 10 data columns

// Columns that hold a whole number (a number series may fill them).
bool isNumericColumn(const TableLayout& layout, int column);

}  // namespace kv
