// The MQTT topic tables: checks, MQTT_Set_Topic.xml both ways, templates.
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "table_test_util.h"
#include "tables/topic_table.h"
#include "text/check_words.h"

namespace kv {
namespace {

using test::Cells;
using test::setCells;

// A publish row that passes every check. Each case lays only the cells it changes over it.
const Cells kValidPub = {{"Topic", "plant/t1"},   {"Retained", "N"},  {"QoS", "0"},
                         {"DataType", "Int"},     {"Dimension", "2"}, {"Position", "0"},
                         {"Template", "$VALUE$"}, {"OnTimer", "N"},   {"Mnemonic", ""}};
const Cells kValidSub = {{"Topic", "plant/cmd"},  {"Retained", "N"},  {"QoS", "1"},
                         {"DataType", "Int"},     {"Dimension", "2"}, {"Position", "0"},
                         {"Template", "$VALUE$"}, {"Mnemonic", ""}};

// Each inner Cells list is one row, laid over the valid row for its table. An empty list leaves
// that table with no rows, and an empty message means no failure is expected.
struct TopicCase {
  const char* name;
  std::vector<Cells> publish, subscribe;  // each over a valid row
  const char* message;
};

// Row i + 1 first gets every valid cell and then the case's overrides. Rows not listed stay empty,
// so the first one ends the part that is checked.
TopicTables tables(const TopicCase& c) {
  TopicTables t;
  for (size_t i = 0; i < c.publish.size(); ++i) {
    setCells(t.publish, int(i) + 1, kValidPub);
    setCells(t.publish, int(i) + 1, c.publish[i]);
  }
  for (size_t i = 0; i < c.subscribe.size(); ++i) {
    setCells(t.subscribe, int(i) + 1, kValidSub);
    setCells(t.subscribe, int(i) + 1, c.subscribe[i]);
  }
  return t;
}

class TopicCheck : public ::testing::TestWithParam<TopicCase> {};

// wordFailure turns the first failure found into the English message. When there is no failure,
// the empty string is compared with the case's message.
TEST_P(TopicCheck, FirstFailure) {
  test::useEnglishTexts();
  const auto f = firstTopicFailure(tables(GetParam()));
  EXPECT_EQ(f ? wordFailure(textTable(), *f).toStdString() : std::string(), GetParam().message);
}

// Data types match without regard to case or surrounding blanks: " float" with 4 passes, while
// "float" with 1 fails on row 2. Int and Float have fixed dimension lists; SInt 3 passes, and
// other types only need more than 0. Position runs from 0 to 1439, and a non-number fails. Time is
// checked only when OnTimer is a case- and blank-insensitive Y, and must lie between 1 and
// 1000000000.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopicCheck,
    ::testing::Values(
        TopicCase{"ValidRows", {{}}, {{}}, ""},
        TopicCase{
            "PubDataTypeBlank", {{{"DataType", "  "}}}, {}, "Error row 1!! [MQTT Publish] Data Type must be selected"},
        TopicCase{"PubFloatTwo",
                  {{{"DataType", "Float"}, {"Dimension", "2"}}},
                  {},
                  "Error row 1!! [MQTT Publish] Dimension must be equal to 4 or 8"},
        TopicCase{"PubFloatLowerCaseIsFloat",
                  {{{"DataType", " float"}, {"Dimension", "4"}}, {{"DataType", "float"}, {"Dimension", "1"}}},
                  {},
                  "Error row 2!! [MQTT Publish] Dimension must be equal to 4 or 8"},
        TopicCase{"PubIntThree",
                  {{{"DataType", "Int"}, {"Dimension", "3"}}},
                  {},
                  "Error row 1!! [MQTT Publish] Dimension must be equal to 1 or 2 or 4 or 8"},
        TopicCase{"PubIntEight", {{{"Dimension", "8"}}}, {}, ""},
        TopicCase{"PubSIntThree", {{{"DataType", "SInt"}, {"Dimension", "3"}}}, {}, ""},
        TopicCase{"PubOtherTypeZero",
                  {{{"DataType", "Word"}, {"Dimension", "0"}}},
                  {},
                  "Error row 1!! [MQTT Publish] Dimension must be major of 0"},
        TopicCase{"PubPositionLast", {{{"Position", "1439"}}}, {}, ""},
        TopicCase{"PubPositionBeyond",
                  {{{"Position", "1440"}}},
                  {},
                  "Error row 1!! [MQTT Publish] Position must be beetween 0 and 1439"},
        TopicCase{"PubPositionNotANumber",
                  {{{"Position", "a"}}},
                  {},
                  "Error row 1!! [MQTT Publish] Position must be beetween 0 and 1439"},
        TopicCase{"PubTemplateOneDollar",
                  {{{"Template", "v=$"}}},
                  {},
                  "Error row 1!! [MQTT Publish] Template not Correct, Check the Keywords"},
        TopicCase{"PubTemplateWithoutDollarAndEmpty", {{{"Template", "plain"}}, {{"Template", ""}}}, {}, ""},
        TopicCase{
            "PubTimeBounds", {{{"OnTimer", "Y"}, {"Time", "1"}}, {{"OnTimer", " y "}, {"Time", "1000000000"}}}, {}, ""},
        TopicCase{"PubTimeZero",
                  {{{"OnTimer", "Y"}, {"Time", "0"}}},
                  {},
                  "Error row 1!! [MQTT Publish] Time(ms) must be between 1 and 1000000000"},
        TopicCase{"PubTimeAbove",
                  {{{"OnTimer", "y"}, {"Time", "1000000001"}}},
                  {},
                  "Error row 1!! [MQTT Publish] Time(ms) must be between 1 and 1000000000"},
        TopicCase{"PubTimerOffTimeIgnored", {{{"OnTimer", "N"}, {"Time", ""}}}, {}, ""},
        TopicCase{"PubOrderDimensionBeforePosition",
                  {{{"Dimension", "3"}, {"Position", "-1"}}},
                  {},
                  "Error row 1!! [MQTT Publish] Dimension must be equal to 1 or 2 or 4 or 8"},
        TopicCase{"PublishBeforeSubscribe",
                  {{}, {}, {{"Position", "2000"}}},
                  {{{"DataType", ""}}},
                  "Error row 3!! [MQTT Publish] Position must be beetween 0 and 1439"},
        TopicCase{
            "SubDataType", {{}}, {{}, {{"DataType", ""}}}, "Error row 2!! [MQTT Subscribe] Data Type must be selected"},
        TopicCase{"SubInt",
                  {},
                  {{{"Dimension", "5"}}},
                  "Error row 1!! [MQTT Subscribe] Dimension must be equal to 1 or 2 or 4 or 8"},
        TopicCase{"SubFloat",
                  {},
                  {{{"DataType", "FLOAT"}, {"Dimension", "2"}}},
                  "Error row 1!! [MQTT Subscribe] Dimension must be equal to 4 or 8"},
        TopicCase{"SubString",
                  {},
                  {{{"DataType", "String"}, {"Dimension", ""}}},
                  "Error row 1!! [MQTT Subscribe] Dimension must be major of 0"},
        TopicCase{"SubPosition",
                  {},
                  {{{"Position", "1440"}}},
                  "Error row 1!! [MQTT Subscribe] Position must be beetween 0 and 1439"},
        TopicCase{"SubTemplate",
                  {},
                  {{{"Template", "$a$b$"}}},
                  "Error row 1!! [MQTT Subscribe] Template not Correct, Check the Keywords"},
        TopicCase{"HiddenColumnsNotChecked", {{{"IPAddress", "$"}}}, {{{"Port", "x"}}}, ""},
        // The converter needs a QoS: the compiler refuses a row without a whole number there.
        TopicCase{
            "PubQoSEmpty", {{{"QoS", ""}}}, {}, "Error row 1!! [MQTT Publish] QoS must be a whole number: 0, 1 or 2"},
        TopicCase{"SubQoSNotANumber",
                  {},
                  {{{"QoS", "1.5"}}},
                  "Error row 1!! [MQTT Subscribe] QoS must be a whole number: 0, 1 or 2"},
        TopicCase{"ControlCharacterInACell",
                  {{{"Mnemonic", "a\x01"}}},
                  {},
                  "Error row 1!! The Mnemonic cell holds a control character (code 1) that the project file cannot "
                  "store; remove it"},
        TopicCase{"BlankTopicEndsTheTable", {{}, {{"Topic", "   "}}, {{"DataType", ""}}}, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A template is wrong only when its dollar count is odd. "$VALUE$" has two dollars and a text with
// none is fine. The last sample has three dollars, two in $VALUE$ and one before the brace, so it
// fails whatever line breaks it holds.
TEST(TopicTemplate, OddNumberOfDollarsIsAnError) {
  EXPECT_FALSE(Error_In_Topic_Template(QStringLiteral("$VALUE$")));
  EXPECT_FALSE(Error_In_Topic_Template(QStringLiteral("no keyword")));
  EXPECT_FALSE(Error_In_Topic_Template(QString()));
  EXPECT_TRUE(Error_In_Topic_Template(QStringLiteral("$")));
  EXPECT_TRUE(Error_In_Topic_Template(QStringLiteral("{\"a\":$VALUE$,\r\n\"b\":$}")));
}

// Attributes are written in column order. Publish row 3 is left out because row 2's empty Topic
// ends the table. allowCrLf true is written as Y, and an empty subscribe table becomes a
// self-closing element.
TEST(TopicFile, WritesBothTablesAndTheOptionWithAttributesInOrder) {
  TopicTables t;
  setCells(t.publish, 1,
           {{"Topic", "a/b"},
            {"Retained", "Y"},
            {"QoS", "1"},
            {"DataType", "Int"},
            {"Dimension", "2"},
            {"Position", "10"},
            {"IPAddress", "ip"},
            {"FormatHex", "N"},
            {"InputTemplate", "in"},
            {"Template", "x=$VALUE$"},
            {"OnChange", "Y"},
            {"OnCMD", "N"},
            {"OnTimer", "Y"},
            {"Time", "500"},
            {"Mnemonic", "m"}});
  t.publish.setCell(3, pub::Topic, QStringLiteral("after a blank topic"));
  t.allowCrLf = true;
  EXPECT_EQ(serializeTopicFile(t).toStdString(),
            "<MQTT_Set_Topic><MQTT_Publish>"
            "<row Topic=\"a/b\" Retained=\"Y\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" Position=\"10\" "
            "IPAddress=\"ip\" FormatHex=\"N\" InputTemplate=\"in\" Template=\"x=$VALUE$\" OnChange=\"Y\" "
            "OnCMD=\"N\" OnTimer=\"Y\" Time=\"500\" Mnemonic=\"m\"/>"
            "</MQTT_Publish><MQTT_Subscribe/>"
            "<MQTT_Options><Option_Allow_CR_LF>Y</Option_Allow_CR_LF></MQTT_Options>"
            "</MQTT_Set_Topic><!--SW_VERSION = 1.104-->");

  // The subscribe table has its own 13 columns, including Port and EthType, and the option
  // defaults to N.
  TopicTables s;
  setCells(s.subscribe, 1,
           {{"Topic", "c"},
            {"Retained", "N"},
            {"QoS", "2"},
            {"DataType", "Float"},
            {"Dimension", "4"},
            {"Position", "0"},
            {"IPAddress", "i"},
            {"Port", "p"},
            {"EthType", "UDP"},
            {"InputTemplate", "it"},
            {"FormatHex", "Y"},
            {"Template", "t"},
            {"Mnemonic", "d"}});
  EXPECT_EQ(serializeTopicFile(s).toStdString(),
            "<MQTT_Set_Topic><MQTT_Publish/><MQTT_Subscribe>"
            "<row Topic=\"c\" Retained=\"N\" QoS=\"2\" DataType=\"Float\" Dimension=\"4\" Position=\"0\" "
            "IPAddress=\"i\" Port=\"p\" EthType=\"UDP\" InputTemplate=\"it\" FormatHex=\"Y\" Template=\"t\" "
            "Mnemonic=\"d\"/></MQTT_Subscribe>"
            "<MQTT_Options><Option_Allow_CR_LF>N</Option_Allow_CR_LF></MQTT_Options>"
            "</MQTT_Set_Topic><!--SW_VERSION = 1.104-->");
}

// All 1024 rows of both tables are filled in every cell, so a dropped row or column shows up on
// reload. CR LF, tab, bare LF, a degree sign and leading or trailing spaces must come back
// exactly.
TEST(TopicFile, MultiLineTemplatesAndEveryCellSurviveSaveAndReload) {
  test::TempDir dir;
  const QString path = dir.file("MQTT_Set_Topic.xml");
  TopicTables t;
  for (int r = 1; r <= 1024; ++r) {
    for (int c = 1; c < t.publish.columnCount(); ++c) t.publish.setCell(r, c, QStringLiteral("p%1.%2").arg(r).arg(c));
    for (int c = 1; c < t.subscribe.columnCount(); ++c)
      t.subscribe.setCell(r, c, QStringLiteral("s%1.%2").arg(r).arg(c));
  }
  const QString multi = QStringLiteral("{\r\n  \"v\": $VALUE$,\r\n\t\"u\": \"°C\"\r\n}\n");
  t.publish.setCell(1, pub::Template, multi);
  t.subscribe.setCell(1024, sub::Template, multi);
  t.publish.setCell(2, pub::Mnemonic, QStringLiteral("  padded  "));
  QString error;
  ASSERT_TRUE(writeTopicFile(path, t, &error)) << error.toStdString();

  TopicTables back;
  // Set to true beforehand so that the false read back proves the option is taken from the file,
  // which was written with N.
  back.allowCrLf = true;
  const LoadReport report = readTopicFile(path, back, textTable());
  EXPECT_TRUE(report.complete) << report.problem.toStdString();
  EXPECT_FALSE(back.allowCrLf);
  for (int r = 1; r <= 1024; ++r) {
    ASSERT_EQ(back.publish.rowTexts(r), t.publish.rowTexts(r)) << r;
    ASSERT_EQ(back.subscribe.rowTexts(r), t.subscribe.rowTexts(r)) << r;
  }
}

// The file lists subscribe before publish, has no options element, and gives only a few attributes
// for each row.
TEST(TopicFile, OlderFilesLoadWithDefaultsAndWithoutOptions) {
  test::TempDir dir;
  const QString path = dir.file("MQTT_Set_Topic.xml");
  test::writeFile(path,
                  "<MQTT_Set_Topic><MQTT_Subscribe><row Topic=\"s\" Retained=\"N\" QoS=\"0\" Mnemonic=\"\"/>"
                  "</MQTT_Subscribe><MQTT_Publish><row Topic=\"p\" Retained=\"Y\" QoS=\"1\" Mnemonic=\"d\"/>"
                  "</MQTT_Publish></MQTT_Set_Topic>");
  TopicTables t;
  t.allowCrLf = true;
  EXPECT_TRUE(readTopicFile(path, t, textTable()).complete);
  // Without an options element the option is reset to false, not left at true.
  EXPECT_FALSE(t.allowCrLf);
  // Missing publish attributes take their defaults: FormatHex, OnChange, OnCMD and OnTimer become
  // "N", and the rest are empty. Only the publish row writes OnChange, OnCMD and OnTimer back, so
  // the string appears exactly once.
  EXPECT_EQ(t.publish.rowTexts(1), (QStringList{"p", "Y", "1", "", "", "", "", "N", "", "", "N", "N", "N", "", "d"}));
  EXPECT_EQ(t.subscribe.rowTexts(1), (QStringList{"s", "N", "0", "", "", "", "", "", "", "", "N", "", ""}));
  EXPECT_EQ(serializeTopicFile(t).count("OnChange=\"N\" OnCMD=\"N\" OnTimer=\"N\""), 1);
}

// A missing file counts as a complete load: the tables are emptied (publishRows() is 0) but
// allowCrLf keeps its earlier value.
TEST(TopicFile, AMissingFileKeepsTheOptionAsItWas) {
  TopicTables t;
  t.allowCrLf = true;
  t.publish.setCell(1, pub::Topic, QStringLiteral("x"));
  EXPECT_TRUE(readTopicFile(QStringLiteral("/nonexistent/MQTT_Set_Topic.xml"), t, textTable()).complete);
  EXPECT_TRUE(t.allowCrLf);
  EXPECT_EQ(t.publishRows(), 0);
}

// problem needs only to appear within the message. publishRowsLoaded is the number of publish rows
// kept from before the fault.
struct BadTopicFile {
  const char* name;
  const char* content;
  const char* problem;  // part of the message
  int publishRowsLoaded;
};

class TopicFileThatCannotBeRead : public ::testing::TestWithParam<BadTopicFile> {};

// Three rows in each table are set to "old" first. The checks then show a failed read leaves the
// subscribe table empty and keeps only the publish rows read before the fault, not the old rows.
TEST_P(TopicFileThatCannotBeRead, StopsAndTellsWhy) {
  test::useEnglishTexts();
  test::TempDir dir;
  const QString path = dir.file("MQTT_Set_Topic.xml");
  test::writeFile(path, GetParam().content);
  TopicTables t;
  for (int r = 1; r <= 3; ++r) {  // left from an earlier show
    t.publish.setCell(r, pub::Topic, QStringLiteral("old"));
    t.subscribe.setCell(r, sub::Topic, QStringLiteral("old"));
  }
  const LoadReport report = readTopicFile(path, t, textTable());
  EXPECT_FALSE(report.complete);
  EXPECT_EQ(t.subscribeRows(), 0);
  EXPECT_TRUE(report.problem.contains(QString::fromUtf8(GetParam().problem))) << report.problem.toStdString();
  EXPECT_EQ(t.publishRows(), GetParam().publishRowsLoaded);
}

// In RowWithoutMnemonic, row 1 is read, and row 2, which lacks its Mnemonic attribute, stops the
// load with one publish row kept. The other files fail before any row is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopicFileThatCannotBeRead,
    ::testing::Values(
        BadTopicFile{"NoPublishElement", "<MQTT_Set_Topic><MQTT_Subscribe/></MQTT_Set_Topic>",
                     "cannot be read: it has no MQTT_Publish element.", 0},
        BadTopicFile{"NoSubscribeElement", "<MQTT_Set_Topic><MQTT_Publish/></MQTT_Set_Topic>",
                     "cannot be read: it has no MQTT_Subscribe element.", 0},
        BadTopicFile{"RowWithoutMnemonic",
                     "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"a\" Retained=\"N\" QoS=\"0\" Mnemonic=\"\"/>"
                     "<row Topic=\"b\" Retained=\"N\" QoS=\"0\"/></MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>",
                     "cannot be read: row 2 of MQTT_Publish has no Mnemonic attribute.", 1},
        BadTopicFile{"NotWellFormed", "<MQTT_Set_Topic><MQTT_Publish>", "is not a valid XML file", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv
