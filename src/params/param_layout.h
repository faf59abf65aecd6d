#pragma once
// The layout rules of the parameter window as plain data: which rows of each of the nine panels
// show, in which order and whether they are enabled, and which panels the connection type
// collapses and disables. The window only applies the result.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "params/param_rows.h"
#include "params/param_set.h"

namespace kv {

// Object names of the panels, in panel order.
const std::array<const char*, kParPanelCount>& parPanelNames();
// The keys of a panel's rows (param_rows.h) in the order they stand in it.
const std::vector<int>& parPanelRows(ParPanel panel);

// Row placement: rows follow each other every kRowStep pixels from kFirstRowTop below the header;
// an input sits kInputRise pixels above its caption; a panel is as high as its header plus the
// bottom of its last visible control plus kPanelBottomGap.
namespace parlayout {
constexpr int kRowStep = 28;
constexpr int kFirstRowTop = 12;
constexpr int kInputRise = 3;
constexpr int kInputHeight = 21;
constexpr int kPanelBottomGap = 12;
constexpr int captionTop(int slot) { return kFirstRowTop + slot * kRowStep; }
constexpr int inputTop(int slot) { return captionTop(slot) - kInputRise; }
// Height of an expanded panel with `visibleRows` rows (at least one).
constexpr int panelHeight(int visibleRows, int headerHeight) {
  return headerHeight + inputTop(visibleRows - 1) + kInputHeight + kPanelBottomGap;
}
}  // namespace parlayout

// What the layout reads: the lists and the check boxes that move rows.
struct LayoutInputs {
  int selectDevice = 0, wifiType = 0, wifiSecureType = 0;
  bool willFlag = false, publishConnection = false;
  bool tlsEnable = false, tlsServerAuth = false, tlsClientAuth = false;
  bool dhcpCable = false, dhcpWiFi = false, wifiDhcp = false, secondSim = false;

  static LayoutInputs from(const ParamSet& p);
};

struct RowPlace {
  int key;   // the row's key (param_rows.h)
  int slot;  // 0 = first row below the header
  bool enabled;
};

struct PanelPlan {
  std::vector<RowPlace> rows;  // the visible rows, top to bottom
  bool enabled = true;
  std::optional<bool> expanded;  // set when the connection type decides it (Wi-Fi, GSM)
  const RowPlace* find(int key) const;
};

std::array<PanelPlan, kParPanelCount> planLayout(const LayoutInputs& in);

}  // namespace kv
