/*
 * Tests the update job file that Compile_XML_Parameter_New_Boot writes into the workspace folder.
 * Each written file is parsed with pugixml, and every element's children are flattened into
 * name/value pairs. Those pairs are compared in order with expected lists built by operation().
 * The cases cover each update option with and without read-back, a second job replacing an
 * oversized old file, and a folder that does not exist, whose failure must come back through the
 * error string.
 */
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "common/xml.h"
#include "support/test_support.h"
#include "update/update_job.h"

namespace kv {
namespace {

using Elements = std::vector<std::pair<std::string, std::string>>;

// Flattens the direct children of a node in document order; child_value gives the text of an
// element's first text child, so elements holding only child elements, such as Protections and
// Operations, come out as an empty value, and any comment or text node among the children fails
// the element-type check.
Elements childrenOf(pugi::xml_node node) {
  Elements out;
  for (pugi::xml_node c : node.children()) {
    EXPECT_EQ(c.type(), pugi::node_element);
    out.emplace_back(c.name(), c.child_value());
  }
  return out;
}

// The job file holds paths with the platform's own separators, so expected paths go through the
// same conversion.
std::string native(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

// The expected children of one Operation element.
Elements operation(const std::string& file, const char* start, const char* bank, bool readBack, bool css,
                   bool goToApp) {
  // Only the file, start address, bank type, read-back, CSS write and go-to-app-after vary between
  // operations; the rest are fixed, and because whole vectors are compared, the order of the
  // elements matters too.
  return {{"Ope_Protection_Enabled", ""},
          {"Ope_GoToBoot_Before", "0"},
          {"Ope_GoToApp_Before", "0"},
          {"Ope_IP_Address", ""},
          {"Ope_Port", "2008"},
          {"Ope_Port_Sec", "2007"},
          {"Ope_Erase_Memory", "0"},
          {"Ope_FileName", file},
          {"Ope_Start_Address", start},
          {"Ope_Memory_Type", "0"},
          {"Ope_Bank_Type", bank},
          {"Ope_Read_Back", readBack ? "1" : "0"},
          {"Ope_Write_CSS", css ? "1" : "0"},
          {"Ope_Address_CSS", "0x07A00"},
          {"Ope_Command_CSS", "0x02"},
          {"Ope_Write_Internal_Data", "0"},
          {"Ope_WID_Address", "0x07810"},
          {"Ope_WID_Command", "0x02"},
          {"Ope_WID_Data", "0x00, 0x00, 0x00, 0x01"},
          {"Ope_GoToApp_After", goToApp ? "1" : "0"}};
}

TEST(UpdateJobFile, EveryOptionAndReadBackElementByElement) {
  test::TempDir dir;
  const QString ws = dir.path(), project = dir.path() + QStringLiteral("/PROJECTS/Plant 7");
  const std::string fw = native(ws + QStringLiteral("/MASTER/Sim52807.sim"));
  const std::string b1 = native(project + QStringLiteral("/bin/bank1.bin"));
  const std::string b2 = native(project + QStringLiteral("/bin/bank2.bin"));
  struct Case {
    int option;
    bool readBack;
  };
  // Six cases: every option from 0 to 2, each with read-back on and off.
  for (const Case c : {Case{0, true}, Case{0, false}, Case{1, true}, Case{1, false}, Case{2, true}, Case{2, false}}) {
    SCOPED_TRACE(testing::Message() << "option " << c.option << " read back " << c.readBack);
    UpdateJobInput in{{"10", "0", "07", "1"}, c.option, c.readBack, ws, project};
    ASSERT_TRUE(Compile_XML_Parameter_New_Boot(in, nullptr));
    pugi::xml_document doc;
    QString error;
    ASSERT_TRUE(xml::load(doc, ws + QStringLiteral("/Ethernet_Update.xml"), &error)) << error.toStdString();
    const pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "Ethernet_Update");

    Elements top = childrenOf(root);
    ASSERT_EQ(top.size(), 9u);
    const Elements expectedTop = {{"Version", "1000"},
                                  {"Title", "Torvel - CF52807 Ethernet Update"},
                                  {"IP_Address_Dev", "10.0.07.1"},  // as typed: the leading zero stays
                                  {"Application_Port", "10000"},
                                  {"Boot_Port", "2008"},
                                  {"Boot_Port_Sec", "2007"},
                                  {"Address_Protection", "0x07800"},
                                  {"Protections", ""},
                                  {"Operations", ""}};
    EXPECT_EQ(top, expectedTop);

    const Elements protections = childrenOf(root.child("Protections"));
    ASSERT_EQ(protections.size(), 3u);
    // The protection values are not fixed by the test; each must be 0x followed by exactly three
    // uppercase hex digits, such as 0x1A3.
    for (const auto& [name, value] : protections) {
      EXPECT_EQ(name, "Protection");
      EXPECT_TRUE(QRegularExpression(QStringLiteral("^0x[0-9A-F]{3}$")).match(QString::fromStdString(value)).hasMatch())
          << value;
    }

    std::vector<Elements> expected;
    const bool rb = c.readBack;
    // Option 0 writes three operations: the firmware, then bank1, then bank2. Only the firmware
    // has the CSS write, and only the last operation goes to the application afterwards.
    if (c.option == 0) {
      expected = {operation(fw, "0x8000", "1", rb, true, false), operation(b1, "0x07000", "2", rb, false, false),
                  operation(b2, "0x80000", "2", rb, false, true)};
    } else if (c.option == 1) {
      // Option 1 sends the firmware alone, so that single operation is the one that goes to the
      // application afterwards.
      expected = {operation(fw, "0x8000", "1", rb, true, true)};
    } else {
      // Option 2 sends the two banks only, and bank2, being last, goes to the application
      // afterwards.
      expected = {operation(b1, "0x07000", "2", rb, false, false), operation(b2, "0x80000", "2", rb, false, true)};
    }
    std::vector<Elements> actual;
    for (pugi::xml_node op : root.child("Operations").children()) {
      EXPECT_STREQ(op.name(), "Operation");
      actual.push_back(childrenOf(op));
    }
    EXPECT_EQ(actual, expected);
  }
}

TEST(UpdateJobFile, ASecondJobReplacesTheFirstWhole) {
  test::TempDir dir;
  const QString path = dir.file(QStringLiteral("Ethernet_Update.xml"));
  // An old file far longer than any job is left in place, so any leftover bytes after a shorter
  // write would show in the whole-content comparison below.
  test::writeFile(path, QByteArray(100000, 'x'));
  ASSERT_TRUE(Compile_XML_Parameter_New_Boot({{"1", "2", "3", "4"}, 0, true, dir.path(), dir.path()}, nullptr));
  ASSERT_TRUE(Compile_XML_Parameter_New_Boot({{"5", "6", "7", "8"}, 1, false, dir.path(), dir.path()}, nullptr));
  const QByteArray written = test::readFile(path);
  EXPECT_EQ(written, updateJobXml({{"5", "6", "7", "8"}, 1, false, dir.path(), dir.path()}));
  // Neither the first job's address nor its three operations may survive; option 1 writes exactly
  // one Operation.
  EXPECT_FALSE(written.contains("1.2.3.4"));
  EXPECT_EQ(written.count("<Operation>"), 1);
}

TEST(UpdateJobFile, UnwritableFolderIsReported) {
  test::TempDir dir;
  QString error;
  EXPECT_FALSE(Compile_XML_Parameter_New_Boot(
      {{"1", "2", "3", "4"}, 0, true, dir.file(QStringLiteral("missing/folder")), dir.path()}, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("Ethernet_Update.xml"))) << error.toStdString();
}

}  // namespace
}  // namespace kv
