#pragma once
// A document's elements as flat arrays: what the compiler reads of a table file (element names,
// attributes, the first text of each element), without a tree of nodes. scanFlat() fills it in
// the same single pass that tests the bytes for well-formedness, so that a table file is read
// once; flatFromTree() gives the same arrays from a document pugixml parsed (a file the scan
// was not sure of, or one that a window has loaded already). Either way the views point into
// the document's own bytes, which must outlive them.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace kv::xml {

struct FlatXml {
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Attribute {
    std::string_view name;
    std::string_view value;  // references and line ends decoded, as pugixml reads it
  };
  struct Element {
    std::string_view name;
    // The first text child that is not blanks alone (pugixml's child_value()); the text between
    // two pieces of markup counts as one text.
    std::string_view text;
    uint32_t firstAttribute = 0;
    uint32_t attributeCount = 0;
    uint32_t firstChild = kNone;
    uint32_t nextSibling = kNone;
  };
  std::vector<Element> elements;  // in document order; the root first
  std::vector<Attribute> attributes;

  void clear() {
    elements.clear();
    attributes.clear();
  }
};

// An element of a FlatXml, or none; reads like a pugi::xml_node.
class FlatNode {
 public:
  FlatNode() = default;
  FlatNode(const FlatXml* xml, uint32_t index) : xml_(xml), index_(index) {}
  static FlatNode root(const FlatXml& xml) { return FlatNode(&xml, xml.elements.empty() ? FlatXml::kNone : 0); }

  explicit operator bool() const { return xml_ && index_ != FlatXml::kNone; }
  std::string_view name() const { return element().name; }
  std::string_view childValue() const { return *this ? element().text : std::string_view(); }
  FlatNode firstChild() const { return *this ? FlatNode(xml_, element().firstChild) : FlatNode(); }
  FlatNode nextSibling() const { return *this ? FlatNode(xml_, element().nextSibling) : FlatNode(); }
  // The first child element named `name`, or none.
  FlatNode child(std::string_view name) const {
    if (!*this) return {};
    for (FlatNode c = firstChild(); c; c = c.nextSibling())
      if (c.name() == name) return c;
    return {};
  }
  const FlatXml::Attribute* attributesBegin() const { return xml_->attributes.data() + element().firstAttribute; }
  const FlatXml::Attribute* attributesEnd() const { return attributesBegin() + element().attributeCount; }

 private:
  const FlatXml::Element& element() const { return xml_->elements[index_]; }
  const FlatXml* xml_ = nullptr;
  uint32_t index_ = FlatXml::kNone;
};

// The rows of a table element: its child elements, in document order.
template <typename F>
int forEachRow(FlatNode table, F&& f) {
  int n = 0;
  for (FlatNode row = table.firstChild(); row; row = row.nextSibling()) f(row, ++n);
  return n;
}

// Scans `data` (UTF-8, as the program's XML files are) and, when it is surely well-formed (see
// surelyWellFormed()) and holds nothing the flat form leaves out (CDATA), fills `out` and
// decodes references and line ends in place. Otherwise returns false and leaves `data` as it
// was; the caller then parses the document with pugixml.
bool scanFlat(char* data, size_t size, FlatXml& out);

// The elements of a parsed document, as scanFlat() gives them.
void flatFromTree(const pugi::xml_document& doc, FlatXml& out);

}  // namespace kv::xml
