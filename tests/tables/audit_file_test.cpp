// The table file readers against the plain reading rule, on many generated files: each element
// child of the table element fills the next row, each column from its attribute or, when the
// attribute is missing, by the column's rule. The readers take shortcuts (attributes in column
// order, cells that already hold the text, texts repeated from the row before); none of them may
// change what is read, whatever the table held before.
#include <random>

#include <gtest/gtest.h>

#include "common/xml.h"
#include "support/test_support.h"
#include "table_test_util.h"
#include "tables/frame_tables.h"
#include "tables/topic_table.h"

namespace kv {
namespace {

// Texts that exercise the shortcuts: repeats, prefixes of one another, non-ASCII, entities,
// line breaks, and the very texts a missing attribute gives.
const QStringList kPool = {QString(),
                           QStringLiteral("N"),
                           QStringLiteral("Y"),
                           QStringLiteral("8"),
                           QStringLiteral("1000"),
                           QStringLiteral("Int"),
                           QStringLiteral("In"),
                           QStringLiteral("$VALUE$"),
                           QStringLiteral(" "),
                           QStringLiteral("a&b<c\"d"),
                           QStringLiteral("°C"),
                           QStringLiteral("\u00e9"),
                           QStringLiteral("e"),
                           QStringLiteral("two\r\nlines"),
                           QStringLiteral("x\ty")};

QString pick(std::mt19937& rng) { return kPool[int(rng() % unsigned(kPool.size()))]; }

QString missingValue(const ColumnSpec& col) {
  switch (col.missing) {
    case WhenMissing::No: return QStringLiteral("N");
    case WhenMissing::Default: return col.defaultText;
    default: return QString();
  }
}

// One generated row: the attributes it carries (in file order) and what each column must read as.
struct GeneratedRow {
  std::vector<std::pair<const char*, QString>> attributes;
  QStringList expected;
};

GeneratedRow generateRow(const TableLayout& layout, std::mt19937& rng) {
  GeneratedRow row;
  for (int c = 1; c < layout.columnCount(); ++c) {
    const ColumnSpec& col = layout.column(c);
    const bool present = col.missing == WhenMissing::Fails || rng() % 4 != 0;
    const QString value = pick(rng);
    if (present) row.attributes.emplace_back(col.attribute, value);
    row.expected << (present ? value : missingValue(col));
  }
  if (rng() % 3 == 0) std::shuffle(row.attributes.begin(), row.attributes.end(), rng);
  if (rng() % 5 == 0) row.attributes.emplace_back("Extra", QStringLiteral("ignored"));
  return row;
}

void appendRow(pugi::xml_node parent, const GeneratedRow& row, std::mt19937& rng) {
  pugi::xml_node e = parent.append_child(rng() % 4 == 0 ? "other" : "row");
  for (const auto& [name, value] : row.attributes) xml::setAttribute(e, name, value);
}

// Fills every cell with a text of the pool, as an earlier show may have left it.
void fillWithLeftovers(Table& t, std::mt19937& rng) {
  for (int r = 1; r <= t.rowCount(); ++r)
    for (int c = 1; c < t.columnCount(); ++c) t.setCell(r, c, pick(rng));
}

// The send file's own rules on top of the columns: a row with T_Type ticks by its upper-cased text
// in place of the three check-box attributes, and an N Bytes cell that ends up empty reads as 8.
void applySendRules(GeneratedRow& row, std::mt19937& rng) {
  if (rng() % 3 != 0) return;
  static const QStringList kinds = {QStringLiteral("on timer"),
                                    QStringLiteral("ON DATA CHANGE"),
                                    QStringLiteral("On Data Change"),
                                    QStringLiteral("cyclic"),
                                    QString(),
                                    QStringLiteral(" on timer")};
  const QString kind = kinds[int(rng() % unsigned(kinds.size()))];
  row.attributes.emplace(row.attributes.begin() + long(rng() % (row.attributes.size() + 1)), "T_Type", kind);
  row.expected[snd::On_Request - 1] = QStringLiteral("N");
  row.expected[snd::On_Data_Change - 1] =
      kind.toUpper() == u"ON DATA CHANGE" ? QStringLiteral("Y") : QStringLiteral("N");
  row.expected[snd::On_Timer - 1] = kind.toUpper() == u"ON TIMER" ? QStringLiteral("Y") : QStringLiteral("N");
}

// The whole-file readers: rows under the frame files' root, or under the topic file's two
// table elements; text between rows is no row.
TEST(TableFileReading, GeneratedFilesReadAsThePlainRuleSays) {
  std::mt19937 rng(20261213);
  test::TempDir dir;
  const QString path = dir.file("table.xml");
  for (int round = 0; round < 240; ++round) {
    const int kind = round % 3;  // 0 topic, 1 receive, 2 send
    SCOPED_TRACE(testing::Message() << "round " << round);
    TopicTables topic;
    Table receive(receiveLayout()), send(sendLayout());
    std::vector<Table*> tables;
    if (kind == 0) tables = {&topic.publish, &topic.subscribe};
    else tables = {kind == 1 ? &receive : &send};

    pugi::xml_document written;
    pugi::xml_node root = xml::beginDocument(written, kind == 0 ? "MQTT_Set_Topic" : "Frames");
    std::vector<std::vector<GeneratedRow>> generated;
    for (Table* t : tables) {
      pugi::xml_node parent =
          kind != 0 ? root : root.append_child(t == &topic.publish ? "MQTT_Publish" : "MQTT_Subscribe");
      generated.emplace_back();
      const int rows = int(rng() % 12);
      for (int r = 0; r < rows; ++r) {
        GeneratedRow row = generateRow(t->layout(), rng);
        if (kind == 2) {
          applySendRules(row, rng);
          if (row.expected[snd::TP_NByte - 1].isEmpty()) row.expected[snd::TP_NByte - 1] = QStringLiteral("8");
        }
        if (rng() % 6 == 0) parent.append_child(pugi::node_pcdata).set_value("stray text");
        appendRow(parent, row, rng);
        generated.back().push_back(row);
      }
      fillWithLeftovers(*t, rng);
    }
    const bool option = rng() % 2 == 0;
    if (kind == 0)
      xml::appendTextElement(root.append_child("MQTT_Options"), "Option_Allow_CR_LF",
                             option ? QStringLiteral("Y") : QStringLiteral("y"));
    const QByteArray bytes = xml::serialize(written);
    test::writeFile(path, bytes);

    const LoadReport report = kind == 0   ? readTopicFile(path, topic, textTable())
                              : kind == 1 ? readReceiveFile(path, receive, textTable())
                                          : readSendFile(path, send, textTable());
    EXPECT_TRUE(report.complete) << report.problem.toStdString();
    if (kind == 0) {
      EXPECT_EQ(topic.allowCrLf, option);
    }
    for (size_t i = 0; i < tables.size(); ++i) {
      const Table& t = *tables[i];
      const std::vector<GeneratedRow>& rows = generated[i];
      for (int r = 1; r <= t.rowCount(); ++r) {
        const QStringList expected =
            r <= int(rows.size()) ? rows[size_t(r - 1)].expected : QStringList(QList<QString>(t.columnCount() - 1));
        ASSERT_EQ(t.rowTexts(r), expected) << "row " << r << " of " << bytes.toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace kv
