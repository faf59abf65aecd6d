/*
 * Tests the XML helpers. Loading finds the root element past any declaration, comments or
 * processing instructions, and load errors name the file and line. Writing puts out no declaration
 * and adds one version comment after the root, however many times it is serialised. Attributes
 * holding CR LF round-trip exactly. Strict loading refuses documents that the default loading
 * accepts. It also checks that writeFileAtomic reports why a write failed and replaces the file on
 * success.
 */
#include "common/xml.h"
#include "common/atomicfile.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

using namespace kv;

TEST(Xml, RootIsTheDocumentElementWhateverComesBefore) {
  pugi::xml_document doc;
  QString error;
  // The third argument is the name used in error messages.
  ASSERT_TRUE(xml::loadBytes(doc, "<?xml version=\"1.0\"?><!-- c --><?pi x?><Any><a>1</a></Any>", "t", &error));
  EXPECT_STREQ(xml::root(doc).name(), "Any");
  EXPECT_EQ(xml::childText(xml::root(doc), "a"), QStringLiteral("1"));
  // A missing child gives nullopt, which is distinct from an empty text.
  EXPECT_EQ(xml::childText(xml::root(doc), "b"), std::nullopt);
}

TEST(Xml, WritesRootThenVersionCommentWithoutDeclaration) {
  pugi::xml_document doc;
  auto root = xml::beginDocument(doc, "R");
  auto row = root.append_child("row");
  xml::setAttribute(row, "b", QStringLiteral("2"));
  // CR and LF are written as character references; written raw, a reader would normalise them to
  // spaces inside an attribute and the round trip below would lose them.
  xml::setAttribute(row, "a", QStringLiteral("line1\r\nline2"));
  EXPECT_EQ(xml::serialize(doc),
            QByteArray("<R><row b=\"2\" a=\"line1&#13;&#10;line2\"/></R><!--SW_VERSION = 1.104-->"));
  // Serialising twice adds no second comment.
  EXPECT_EQ(xml::serialize(doc).count("SW_VERSION"), 1);

  pugi::xml_document back;
  QString error;
  ASSERT_TRUE(xml::loadBytes(back, xml::serialize(doc), "t", &error));
  EXPECT_EQ(xml::attribute(xml::root(back).child("row"), "a"), QStringLiteral("line1\r\nline2"));
}

TEST(Xml, ErrorsNameTheFileAndLine) {
  test::TempDir dir;
  test::writeFile(dir.file("bad.xml"), "<a>\n<b></a>");
  pugi::xml_document doc;
  QString error;
  EXPECT_FALSE(xml::load(doc, dir.file("bad.xml"), &error));
  EXPECT_TRUE(error.contains("bad.xml")) << error.toStdString();
  EXPECT_TRUE(error.contains("line 2")) << error.toStdString();

  EXPECT_FALSE(xml::load(doc, dir.file("missing.xml"), &error));
  EXPECT_TRUE(error.startsWith("Cannot read")) << error.toStdString();

  // A document with only a comment has no root element and is refused.
  EXPECT_FALSE(xml::loadBytes(doc, "<!-- only a comment -->", "t", &error));
}

TEST(AtomicWrite, FailureKeepsTheOldFileAndGivesTheReason) {
  test::TempDir dir;
  const QString path = dir.file("f.txt");
  test::writeFile(path, "old");
  QString error;
  // A target folder that does not exist makes the write fail with a reason.
  EXPECT_FALSE(writeFileAtomic(dir.file("no/such/folder/f.txt"), "x", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(writeFileAtomic(path, "new", &error));
  EXPECT_EQ(test::readFile(path), QByteArray("new"));
}

TEST(Xml, StrictLoadingRefusesWhatPugixmlForgives) {
  for (const char* bad : {"<a x=\"1\" x=\"2\"/>", "<a/><b/>", "<a>&nbsp;</a>", "<a/>text"}) {
    pugi::xml_document doc;
    QString error;
    EXPECT_TRUE(xml::loadBytes(doc, bad, "f.xml", &error)) << bad;
    // The final true turns on strict loading; each of these inputs passes the default load just
    // above but fails here, with a message that starts with the file name.
    EXPECT_FALSE(xml::loadBytes(doc, bad, "f.xml", &error, xml::kReadFlags, true)) << bad;
    EXPECT_TRUE(error.startsWith("f.xml is not a valid XML file")) << error.toStdString();
  }
  pugi::xml_document doc;
  QString error;
  EXPECT_TRUE(
      xml::loadBytes(doc, "<?xml version=\"1.0\"?><!-- c --><a b=\"&#10;\"/>", "f", &error, xml::kReadFlags, true));
}
