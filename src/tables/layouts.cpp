/*
 * Defines the four table layouts as function-local statics, built on the first call and shared by
 * every caller after that. Each entry is a ColumnSpec filled positionally: attribute, header text,
 * hint text, editor, list items, shown, what a missing attribute gives, and its default text, with
 * the trailing fields left at their defaults. The entry order sets the column numbers, so it must
 * match the pub, sub, rec and snd enums: the n-th entry describes real column n, and moving one
 * entry renumbers every column after it. isNumericColumn reads the same specs by attribute name.
 */
#include "tables/layouts.h"

#include "text/text_ids.h"

// The tables below leave trailing members of ColumnSpec at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace kv {

namespace {

using E = CellEditor;
using M = WhenMissing;

// kQoS and kDataTypes are used by both the publish and subscribe layouts, kDataPages by both frame
// layouts, kEthTypes only by subscribe.
const QStringList kQoS = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
const QStringList kDataTypes = {QStringLiteral("Int"), QStringLiteral("SInt"), QStringLiteral("Float"),
                                QStringLiteral("String"), QStringLiteral("Base64")};
const QStringList kTemplates = {QStringLiteral("$VALUE$")};
const QStringList kDataPages = {QStringLiteral("0"), QStringLiteral("1")};
const QStringList kEthTypes = {QStringLiteral("TCP"), QStringLiteral("UDP")};

}  // namespace

// Publish: 1024 rows. Topic, Retained, QoS and Mnemonic make a row unreadable when missing from
// the file; the three trigger check boxes and FormatHex read as "N" when missing; IPAddress,
// FormatHex and InputTemplate are hidden columns.
const TableLayout& publishLayout() {
  static const TableLayout layout{
      1024,
      Txt::N_714,
      {
          {"Topic", Txt::Topic_715, Txt::InsertTheMQTTTopic_719, E::Text, {}, true, M::Fails},
          {"Retained", Txt::Retained_716, Txt::EnableDisabelTheRetainedValue_720, E::CheckBox, {}, true, M::Fails},
          {"QoS", Txt::QoS_717, Txt::SelectTheQoSValue_721, E::List, kQoS, true, M::Fails},
          {"DataType", Txt::DataType_737, Txt::SelectTheTypeDataOf_740, E::List, kDataTypes},
          {"Dimension", Txt::Dimension_738, Txt::InsertTheDimensionOfValue_741},
          {"Position", Txt::Position_739, Txt::InsertTheIndexOfInternal_742},
          {"IPAddress", Txt::IPAddress_762, Txt::InsertTheIPAddressOfDeviceThat, E::Text, {}, false},
          {"FormatHex", Txt::Hex_5000, Txt::EnableDisableHexFormatForInput, E::CheckBox, {}, false, M::No},
          {"InputTemplate", Txt::InputTemplate_763, Txt::InsertTheInputTemplateOfEthernet, E::Text, {}, false},
          {"Template", Txt::Template_735, Txt::InsertTheTemplate_736, E::EditableList, kTemplates},
          {"OnChange",
           Txt::OnChange,
           Txt::EnableDisabelThePossibilityToPublishTheDataAt_782,
           E::CheckBox,
           {},
           true,
           M::No},
          {"OnCMD", Txt::OnCMD, Txt::EnableDisabelThePossibilityToPublishTheDataAt_786, E::CheckBox, {}, true, M::No},
          {"OnTimer",
           Txt::OnTimer_784,
           Txt::EnableDisabelThePossibilityToPublishTheDataAt_787,
           E::CheckBox,
           {},
           true,
           M::No},
          {"Time", Txt::TimeMs_785, Txt::InsertThenTimerInMilliseconds},
          {"Mnemonic", Txt::Mnemonic_718, Txt::DescriptionOfMQTTTopic_722, E::Text, {}, true, M::Fails},
      }};
  return layout;
}

// Subscribe: 1024 rows. Retained is hidden yet still fails the row when missing; IPAddress, Port,
// EthType, InputTemplate and FormatHex are hidden as well.
const TableLayout& subscribeLayout() {
  static const TableLayout layout{
      1024,
      Txt::N_724,
      {
          {"Topic", Txt::Topic_725, Txt::InsertTheMQTTTopic_729, E::Text, {}, true, M::Fails},
          {"Retained", Txt::Retained_726, Txt::EnableDisabelTheRetainedValue_730, E::CheckBox, {}, false, M::Fails},
          {"QoS", Txt::QoS_727, Txt::SelectTheQoSValue_731, E::List, kQoS, true, M::Fails},
          {"DataType", Txt::DataType_743, Txt::SelectTheTypeDataOf_747, E::List, kDataTypes},
          {"Dimension", Txt::Dimension_744, Txt::InsertTheDimensionOfValue_748},
          {"Position", Txt::Position_745, Txt::InsertTheIndexOfInternal_749},
          {"IPAddress", Txt::IPAddress_766, Txt::InsertTheIPAddressOfDeviceWhere, E::Text, {}, false},
          {"Port", Txt::Port, Txt::InsertThePortOfDevice, E::Text, {}, false},
          {"EthType", Txt::Type_768, Txt::SelectTheTypeOfEthernet, E::List, kEthTypes, false},
          {"InputTemplate", Txt::InputTemplate_769, Txt::InsertTheInputTemplateOfMQTT, E::Text, {}, false},
          {"FormatHex", Txt::Hex_5001, Txt::EnableDisableHexFormatForTemplate, E::CheckBox, {}, false, M::No},
          {"Template", Txt::Template_746, Txt::InsertTheTemplate_750, E::EditableList, kTemplates},
          {"Mnemonic", Txt::Mnemonic_728, Txt::DescriptionOfMQTTTopic_732, E::Text, {}, true, M::Fails},
      }};
  return layout;
}

// Receive: 512 rows. Entries that stop after the hint text keep the Text editor, a shown column
// and an empty cell when missing; OnReq_Time alone loads as "1000" when missing, a value inside
// the 2..10000000 range that walkReceive checks.
const TableLayout& receiveLayout() {
  static const TableLayout layout{
      512,
      Txt::N_2614,
      {
          {"DP", Txt::DataPage_2615, Txt::SelectTheDataPageOf_2625, E::List, kDataPages},
          {"PGN", Txt::PGN_2616, Txt::InsertThePGNOfJ1939_2626},
          {"SA", Txt::SourceAddress_2617, Txt::InsertTheSourceAddressOf_2627},
          {"TP", Txt::TransportProtocol, Txt::EnableOrDisableTheTransport, E::CheckBox, {}, true, M::No},
          {"TP_Start", Txt::StartByte, Txt::InsertTheFirstByteOf},
          {"TP_NByte", Txt::NByte, Txt::InsertTheNumberOfBytesOf},
          {"Delete", Txt::CancelData, Txt::EnableOrDisableThePossibilityToCancel, E::CheckBox, {}, true, M::No},
          {"OnRequest",
           Txt::OnRequest,
           Txt::EnableOrDisableThePossibilityToSendTheRequest,
           E::CheckBox,
           {},
           true,
           M::No},
          {"OnReq_Time",
           Txt::TimeMs_2623,
           Txt::InsertTheTimeBetweenTwoRequest,
           E::Text,
           {},
           true,
           M::Default,
           QStringLiteral("1000")},
          {"Mnemonic", Txt::Mnemonic_2624, Txt::InsertADescriptionOfThe_2634},
      }};
  return layout;
}

// Send: 512 rows. TP_NByte loads as "8" when missing; Priority keeps the default Text editor, so
// isNumericColumn treats it as a number column.
const TableLayout& sendLayout() {
  static const TableLayout layout{
      512,
      Txt::N_2714,
      {
          {"Priority", Txt::Priority, Txt::SelectThePriorityOfJ1939},
          {"DP", Txt::DataPage_2716, Txt::SelectTheDataPageOf_2726, E::List, kDataPages},
          {"PGN", Txt::PGN_2717, Txt::InsertThePGNOfJ1939_2727},
          {"SA", Txt::SourceAddress_2718, Txt::InsertTheSourceAddressOf_2728},
          {"TP_NByte", Txt::NBytes, Txt::InsertTheNumberOfBytesFor, E::Text, {}, true, M::Default, QStringLiteral("8")},
          {"On_Request",
           Txt::Request,
           Txt::EnableOrDisableThePossibilityToSendTheJ1939_2730,
           E::CheckBox,
           {},
           true,
           M::No},
          {"On_Data_Change",
           Txt::DataChange,
           Txt::EnableOrDisableThePossibilityToSendTheJ1939_2731,
           E::CheckBox,
           {},
           true,
           M::No},
          {"On_Timer",
           Txt::OnTimer_2722,
           Txt::EnableOrDisableThePossibilityToSendTheJ1939_2732,
           E::CheckBox,
           {},
           true,
           M::No},
          {"SendTimer", Txt::SendTimer, Txt::InsertTheTimeBetweenTwoJ1939},
          {"Mnemonic", Txt::Mnemonic_2724, Txt::InsertADescriptionOfThe_2734},
      }};
  return layout;
}

// Column 0 and columns past C-1 are rejected before column() indexes the vector. Only Text columns
// can qualify, and the match is by attribute name across all four layouts: receive TP_Start
// (column 5, Text) is numeric, receive DP (column 1, List) is not.
bool isNumericColumn(const TableLayout& layout, int column) {
  if (column < 1 || column >= layout.columnCount() || layout.column(column).editor != CellEditor::Text) return false;
  static const QStringList numeric = {
      QStringLiteral("Dimension"),  QStringLiteral("Position"), QStringLiteral("Time"),     QStringLiteral("Port"),
      QStringLiteral("PGN"),        QStringLiteral("SA"),       QStringLiteral("TP_Start"), QStringLiteral("TP_NByte"),
      QStringLiteral("OnReq_Time"), QStringLiteral("Priority"), QStringLiteral("SendTimer")};
  // Time exists only in publish and Port only in subscribe; a name absent from this list stays
  // non-numeric even in a Text column, such as Topic or Mnemonic.
  return numeric.contains(QLatin1String(layout.column(column).attribute));
}

}  // namespace kv
