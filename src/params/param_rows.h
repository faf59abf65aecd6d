#pragma once
// The rows of the parameter window as one table: the value each row edits, its panel, its kind
// of control and the texts of its caption and hint. The window builds its rows from this table
// and the layout rules (param_layout.h) name rows by their key, so a row the rules name always
// exists (a test walks the table). Adding a value to the window is one line here.
#include <span>

#include "params/param_set.h"

namespace kv {

enum class ParPanel { Select_Device, Ethernet_Connection, J1939, MQTT, Ethernet, TLS, NTP, WiFi2, GSM_GPRS };
constexpr int kParPanelCount = 9;

enum class ParamRowKind {
  Text,         // a caption and a text field
  Secret,       // a text field whose text shows only while its button is held down
  List,         // a caption and a list
  Check,        // a check box across the width (its caption is its text)
  Address,      // a caption and four octet fields: the key is the first, the others follow it
  Certificate,  // a text field with a button that picks a file into the project's Certificates
};

struct ParamRow {
  int key;  // pk:: key of the value the row edits; of an address, its first part
  ParPanel panel;
  ParamRowKind kind;
  int caption;                   // text id of the caption
  int hint;                      // text id of the hint; of an address, the first part's (the others follow)
  int checkKey = -1;             // an address behind a check box (a gateway): the check box's key
  int checkHint = -1;            // and its hint; the check box takes the caption
  const char* button = nullptr;  // a certificate row: the object name of its button
};

// Every row, panel by panel, each panel's rows in the order they stand in it.
std::span<const ParamRow> paramRows();
// The row whose key is `key`; nullptr when no row has that key (the parts after an address's
// first, the check box of a gateway).
const ParamRow* paramRowOf(int key);
// The object name of the row's first control (the check box of a gateway row).
const char* paramRowName(const ParamRow& row);

}  // namespace kv
