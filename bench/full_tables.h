#pragma once
// The full, valid tables the table benchmarks work on, and their texts as the bare view shows
// them (a numbering column, then the cells; the headers the grid shows).
#include <QStringList>
#include <vector>

#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/topic_table.h"
#include "text/texts.h"

namespace kv::bench {

// 1024 publications and 1024 subscriptions, every cell filled as a user would.
inline TopicTables fullTopicTables() {
  TopicTables topics;
  for (int r = 1; r <= 1024; ++r) {
    const QString n = QString::number(r);
    topics.publish.setRowTexts(
        r, {"plant/line" + n + "/sensor/value", "N", "1", "Int", "2", QString::number(r % 1439), "192.168.2.10", "N",
            "in", "{\"v\": $VALUE$}", "Y", "N", "Y", "1000", "Sensor value " + n});
    topics.subscribe.setRowTexts(r, {"plant/line" + n + "/command", "N", "0", "Float", "4", QString::number(r % 1437),
                                     "192.168.2.11", "502", "TCP", "in", "N", "{\"set\": $VALUE$}", "Command " + n});
  }
  return topics;
}

inline std::vector<QStringList> rowsOf(const Table& t, int rows) {
  std::vector<QStringList> out;
  for (int r = 1; r <= rows; ++r) out.push_back(QStringList{QString::number(r)} + t.rowTexts(r));
  return out;
}

inline QStringList headersOf(const TableLayout& layout) {
  QStringList h{T(layout.numberHeaderText)};
  for (const ColumnSpec& c : layout.columns) h << T(c.headerText);
  return h;
}

}  // namespace kv::bench
