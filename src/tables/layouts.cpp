#include "tables/layouts.h"

// The tables below leave trailing members of ColumnSpec at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace kv {

namespace {

using E = CellEditor;
using M = WhenMissing;

const QStringList kQoS = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
const QStringList kDataTypes = {QStringLiteral("Int"), QStringLiteral("SInt"), QStringLiteral("Float"),
                                QStringLiteral("String"), QStringLiteral("Base64")};
const QStringList kTemplates = {QStringLiteral("$VALUE$")};
const QStringList kDataPages = {QStringLiteral("0"), QStringLiteral("1")};
const QStringList kEthTypes = {QStringLiteral("TCP"), QStringLiteral("UDP")};

}  // namespace

const TableLayout& publishLayout() {
  static const TableLayout layout{
      1024, 714,
      {
          {"Topic", 715, 719, E::Text, {}, true, M::Fails},
          {"Retained", 716, 720, E::CheckBox, {}, true, M::Fails},
          {"QoS", 717, 721, E::List, kQoS, true, M::Fails},
          {"DataType", 737, 740, E::List, kDataTypes},
          {"Dimension", 738, 741},
          {"Position", 739, 742},
          {"IPAddress", 762, 764, E::Text, {}, false},
          {"FormatHex", 5000, 5002, E::CheckBox, {}, false, M::No},
          {"InputTemplate", 763, 765, E::Text, {}, false},
          {"Template", 735, 736, E::EditableList, kTemplates},
          {"OnChange", 781, 782, E::CheckBox, {}, true, M::No},
          {"OnCMD", 783, 786, E::CheckBox, {}, true, M::No},
          {"OnTimer", 784, 787, E::CheckBox, {}, true, M::No},
          {"Time", 785, 788},
          {"Mnemonic", 718, 722, E::Text, {}, true, M::Fails},
      }};
  return layout;
}

const TableLayout& subscribeLayout() {
  static const TableLayout layout{
      1024, 724,
      {
          {"Topic", 725, 729, E::Text, {}, true, M::Fails},
          {"Retained", 726, 730, E::CheckBox, {}, false, M::Fails},
          {"QoS", 727, 731, E::List, kQoS, true, M::Fails},
          {"DataType", 743, 747, E::List, kDataTypes},
          {"Dimension", 744, 748},
          {"Position", 745, 749},
          {"IPAddress", 766, 770, E::Text, {}, false},
          {"Port", 767, 771, E::Text, {}, false},
          {"EthType", 768, 772, E::List, kEthTypes, false},
          {"InputTemplate", 769, 773, E::Text, {}, false},
          {"FormatHex", 5001, 5003, E::CheckBox, {}, false, M::No},
          {"Template", 746, 750, E::EditableList, kTemplates},
          {"Mnemonic", 728, 732, E::Text, {}, true, M::Fails},
      }};
  return layout;
}

const TableLayout& receiveLayout() {
  static const TableLayout layout{
      512, 2614,
      {
          {"DP", 2615, 2625, E::List, kDataPages},
          {"PGN", 2616, 2626},
          {"SA", 2617, 2627},
          {"TP", 2618, 2628, E::CheckBox, {}, true, M::No},
          {"TP_Start", 2619, 2629},
          {"TP_NByte", 2620, 2630},
          {"Delete", 2621, 2631, E::CheckBox, {}, true, M::No},
          {"OnRequest", 2622, 2632, E::CheckBox, {}, true, M::No},
          {"OnReq_Time", 2623, 2633, E::Text, {}, true, M::Default, QStringLiteral("1000")},
          {"Mnemonic", 2624, 2634},
      }};
  return layout;
}

const TableLayout& sendLayout() {
  static const TableLayout layout{
      512, 2714,
      {
          {"Priority", 2715, 2725},
          {"DP", 2716, 2726, E::List, kDataPages},
          {"PGN", 2717, 2727},
          {"SA", 2718, 2728},
          {"TP_NByte", 2719, 2729, E::Text, {}, true, M::Default, QStringLiteral("8")},
          {"On_Request", 2720, 2730, E::CheckBox, {}, true, M::No},
          {"On_Data_Change", 2721, 2731, E::CheckBox, {}, true, M::No},
          {"On_Timer", 2722, 2732, E::CheckBox, {}, true, M::No},
          {"SendTimer", 2723, 2733},
          {"Mnemonic", 2724, 2734},
      }};
  return layout;
}

bool isNumericColumn(const TableLayout& layout, int column) {
  if (column < 1 || column >= layout.columnCount() || layout.column(column).editor != CellEditor::Text) return false;
  static const QStringList numeric = {QStringLiteral("Dimension"), QStringLiteral("Position"), QStringLiteral("Time"),
                                      QStringLiteral("Port"),      QStringLiteral("PGN"),      QStringLiteral("SA"),
                                      QStringLiteral("TP_Start"),  QStringLiteral("TP_NByte"), QStringLiteral("OnReq_Time"),
                                      QStringLiteral("Priority"),  QStringLiteral("SendTimer")};
  return numeric.contains(QLatin1String(layout.column(column).attribute));
}

}  // namespace kv
