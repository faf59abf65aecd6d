#include "common/xml_wellformed.h"

#include "common/flat_xml.h"
#include "common/xml.h"

#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using kv::xml::surelyWellFormed;

namespace {

// `seed` with one to three bytes removed, inserted or replaced at random (from `alphabet`).
QByteArray damaged(const char* seed, QRandomGenerator& rng, const QByteArray& alphabet) {
  QByteArray d(seed);
  const int edits = 1 + int(rng.bounded(3));
  for (int e = 0; e < edits && !d.isEmpty(); ++e) {
    const int at = int(rng.bounded(d.size()));
    switch (rng.bounded(3)) {
      case 0: d.remove(at, 1); break;
      case 1: d.insert(at, alphabet[int(rng.bounded(alphabet.size()))]); break;
      default: d[at] = alphabet[int(rng.bounded(alphabet.size()))]; break;
    }
  }
  return d;
}

bool qtSaysWellFormed(const QByteArray& d) {
  QXmlStreamReader r(d);
  while (!r.atEnd()) r.readNext();
  return !r.hasError();
}

const char* const kGood[] = {
    "<a/>",
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>x</a>",
    "<!-- c --><a b=\"1\" c='2'>t &amp; &lt; &#10;&#x41;<![CDATA[<&]]><?pi x?><b/><!--y--></a><!--SW_VERSION = "
    "1.104-->",
    "<Par_Gen><Host>\xc3\xa9t\xc3\xa9</Host><x>  </x></Par_Gen>\n",
    "<r><row Topic=\"a/b\" Template=\"{&quot;v&quot;:$VALUE$}&#13;&#10;\"/></r>",
};

const char* const kNotSure[] = {
    "",                             // no root
    "<a x=\"1\" x=\"2\"/>",         // repeated attribute
    "<a/><b/>",                     // two roots
    "<a>&nbsp;</a>",                // unknown entity
    "<a/>text",                     // text after the root
    "<a>\x01</a>",                  // control character
    "<a>&#0;</a>",                  // reference to a forbidden character
    "<a>]]></a>",                   // CDATA end in text
    "<a b=\"<\"/>",                 // '<' in an attribute value
    "<a></b>",                      // wrong end tag
    "<a>\xff</a>",                  // not UTF-8
    "<a/><?xml version=\"1.0\"?>",  // declaration after the root
    "<!DOCTYPE a><a/>",             // document type: left to the full reader
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a/>",
    "<1a/>",
    "<a b=\"1\"c=\"2\"/>",
    "<a><!-- x -- y --></a>",
    "<:a/>",  // a colon in a name
    // Namespace declarations that the full reader refuses.
    "<a xmlns=\"http://www.w3.org/XML/1998/namespace\"/>",
    "<a xmlns=\"http://www.w3.org/2000/xmlns/\"/>",
    "<a xmlns:p=\"http://www.w3.org/2000/xmlns/\"/>",
    // A repeated attribute among many (the check of repeats changes its method beyond 16).
    "<a a0=\"\" a1=\"\" a2=\"\" a3=\"\" a4=\"\" a5=\"\" a6=\"\" a7=\"\" a8=\"\" a9=\"\" b0=\"\" b1=\"\" "
    "b2=\"\" b3=\"\" b4=\"\" b5=\"\" b6=\"\" b7=\"\" b8=\"\" b9=\"\" a3=\"\"/>",
};

}  // namespace

TEST(XmlWellFormed, PlainFilesAreSurelyWellFormed) {
  for (const char* d : kGood) {
    EXPECT_TRUE(surelyWellFormed(d)) << d;
    EXPECT_TRUE(qtSaysWellFormed(d)) << d;
  }
}

TEST(XmlWellFormed, AnythingDoubtfulIsLeftToTheFullReader) {
  for (const char* d : kNotSure) EXPECT_FALSE(surelyWellFormed(d)) << d;
}

// The one property that matters: whatever the fast test accepts, a full XML reader accepts too.
TEST(XmlWellFormed, NeverAcceptsWhatAFullReaderRefuses) {
  QRandomGenerator rng(1234);
  const QByteArray alphabet = "<>/=\"'&;#x!-?[]ab \n\x01\xc3\xa9:";
  for (const char* seed : kGood) {
    for (int round = 0; round < 20000; ++round) {
      const QByteArray d = damaged(seed, rng, alphabet);
      if (surelyWellFormed(d)) ASSERT_TRUE(qtSaysWellFormed(d)) << d.toStdString();
    }
  }
}

// An element with 100 000 attributes (a 1 MB file): surely well-formed, found in one pass (the
// check of repeated attributes used to make this take seconds; bench/ would show a slow-down,
// this test shows the verdict), and a repeat at the very end is still caught.
TEST(XmlWellFormed, ManyAttributesOnOneElement) {
  QByteArray d = "<a";
  for (int i = 0; i < 100000; ++i) d += " n" + QByteArray::number(i) + "=\"v\"";
  EXPECT_TRUE(surelyWellFormed(d + "/>"));
  EXPECT_FALSE(surelyWellFormed(d + " n5=\"w\"/>"));
}

// The flat form read in the scan must be what pugixml reads from the same bytes: names,
// attributes with references and line ends decoded, the first text of each element, and the
// order of children. Checked on files written by hand and on many damaged copies of them.
namespace {

const char* const kFlatCases[] = {
    "<a/>",
    "<r><row Topic=\"a/b\" Template=\"{&quot;v&quot;:$VALUE$}&#13;&#10;\" Q=\"1\"/><row Topic='x&amp;y'/></r>",
    "<Par_Gen><Host>\xc3\xa9t\xc3\xa9</Host><x>  </x><y> v </y></Par_Gen>\n",
    "<a>\r\n  <b c=\"1\r\n2\r3\n\">t\r\nu\rv</b>\r\n  <!-- c -->\r\n</a>",
    "<a>  <!-- c -->x<?p q?>y<b/>z</a>",  // a text split by markup: pugixml's first text is "x"
    "<a><b/>after</a>",
    "<a>&#x1F600;&#233;&lt;&gt;&amp;&apos;&quot;</a>",
    "<a b='&#9;&#xA;'>&#32;</a>",  // a reference is not a blank
    "<?xml version=\"1.0\"?><!--x--><MQTT_Set_Topic><MQTT_Options><Option_Allow_CR_LF>Y</Option_Allow_CR_LF>"
    "</MQTT_Options><MQTT_Publish><P Topic=\"t\"/><P Topic=\"u\"/></MQTT_Publish><MQTT_Subscribe/>"
    "</MQTT_Set_Topic><!--SW_VERSION = 1.104-->",
    "<a><b><c><d x=\"1\"/></c><e/></b><f>g</f></a>",
};

void expectSameFlat(const kv::xml::FlatXml& got, const kv::xml::FlatXml& want, const QByteArray& doc) {
  const std::string where = doc.toStdString();
  ASSERT_EQ(got.elements.size(), want.elements.size()) << where;
  ASSERT_EQ(got.attributes.size(), want.attributes.size()) << where;
  for (size_t i = 0; i < got.elements.size(); ++i) {
    const auto& g = got.elements[i];
    const auto& w = want.elements[i];
    EXPECT_EQ(g.name, w.name) << where;
    EXPECT_EQ(g.text, w.text) << where << " element " << i;
    EXPECT_EQ(g.firstChild, w.firstChild) << where;
    EXPECT_EQ(g.nextSibling, w.nextSibling) << where;
    EXPECT_EQ(g.firstAttribute, w.firstAttribute) << where;
    EXPECT_EQ(g.attributeCount, w.attributeCount) << where;
  }
  for (size_t i = 0; i < got.attributes.size(); ++i) {
    EXPECT_EQ(got.attributes[i].name, want.attributes[i].name) << where;
    EXPECT_EQ(got.attributes[i].value, want.attributes[i].value) << where;
  }
}

// True when the scan read `doc`; then its result was compared with pugixml's.
bool flatAgreesWithPugixml(const QByteArray& doc) {
  QByteArray scanned = doc;
  scanned.detach();
  kv::xml::FlatXml flat;
  if (!kv::xml::scanFlat(scanned.data(), size_t(scanned.size()), flat)) {
    EXPECT_EQ(scanned, doc) << "a refused scan changed the bytes";
    EXPECT_TRUE(flat.elements.empty());
    return false;
  }
  QByteArray parsed = doc;
  parsed.detach();
  pugi::xml_document tree;
  EXPECT_TRUE(tree.load_buffer_inplace(parsed.data(), size_t(parsed.size()), kv::xml::kReadFlags)) << doc.toStdString();
  kv::xml::FlatXml fromTree;
  kv::xml::flatFromTree(tree, fromTree);
  expectSameFlat(flat, fromTree, doc);
  return true;
}

}  // namespace

TEST(XmlWellFormed, FlatScanReadsWhatPugixmlReads) {
  for (const char* d : kFlatCases) EXPECT_TRUE(flatAgreesWithPugixml(d)) << d;
  // CDATA is left to pugixml, as is everything the scan is not sure of.
  EXPECT_FALSE(flatAgreesWithPugixml("<a><![CDATA[x]]></a>"));
  for (const char* d : kNotSure) EXPECT_FALSE(flatAgreesWithPugixml(d)) << d;

  QRandomGenerator rng(4321);
  const QByteArray alphabet = "<>/=\"'&;#x!-?[]ab \r\n\x01\xc3\xa9:";
  int read = 0;
  for (const char* seed : kFlatCases) {
    for (int round = 0; round < 3000; ++round) {
      const QByteArray d = damaged(seed, rng, alphabet);
      if (flatAgreesWithPugixml(d)) ++read;
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(read, 1000);  // the damaged copies did reach the comparison
}
