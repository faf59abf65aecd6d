#include "common/xml_wellformed.h"

#include "common/flat_xml.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kv::xml {

namespace {

// One pass over the bytes: markup is followed as XML requires, and characters are checked where
// they stand (text, values, comments), so every byte is looked at once. Runs of ordinary bytes
// are skipped with a table lookup per byte.

enum : uint8_t {
  kOrdinary = 0,
  kSpecial = 1,  // a byte the context must look at
};

// Bytes that stop a run: control characters, bytes beyond ASCII, and the given markup bytes.
constexpr std::array<uint8_t, 256> stopTable(std::string_view markup) {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c)
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c >= 0x80) t[size_t(c)] = kSpecial;
  for (char c : markup) t[uint8_t(c)] = kSpecial;
  return t;
}
constexpr auto kInText = stopTable("<&]");
constexpr auto kInValue = stopTable("<&\"'");
constexpr auto kInComment = stopTable("-");
constexpr auto kInPi = stopTable("?");
constexpr auto kInCdata = stopTable("]");
// While recording, a line end stops a run too: the text or value then has to be decoded.
constexpr auto kInTextRecorded = stopTable("<&]\r");
constexpr auto kInValueRecorded = stopTable("<&\"'\r");

constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Names without a colon: a prefixed name is left to the full reader (it checks the namespace).
constexpr std::array<uint8_t, 256> nameTable(bool start) {
  std::array<uint8_t, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[size_t(c)] = 1;
  for (int c = 'A'; c <= 'Z'; ++c) t[size_t(c)] = 1;
  t['_'] = 1;
  if (!start) {
    for (int c = '0'; c <= '9'; ++c) t[size_t(c)] = 1;
    t['-'] = t['.'] = 1;
  }
  return t;
}
constexpr auto kNameStart = nameTable(true);
constexpr auto kNameChar = nameTable(false);

// With kRecord, the scan also notes every element, attribute and first text in `out` (see
// FlatXml), and which of them hold a reference or a carriage return to decode afterwards.
template <bool kRecord>
class Scanner {
 public:
  Scanner(const char* p, size_t n, FlatXml* out = nullptr) : p_(p), n_(n), out_(out) {}

  // The values and texts noted with a reference or a carriage return.
  const std::vector<uint32_t>& attributesToDecode() const { return attributesToDecode_; }
  const std::vector<uint32_t>& textsToDecode() const { return textsToDecode_; }

  bool run() {
    if (n_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) i_ = 3;
    if (starts("<?xml") && i_ + 5 < n_ && isSpace(p_[i_ + 5]) && !declaration()) return false;
    bool rootSeen = false;
    while (i_ < n_) {
      if (isSpace(p_[i_])) {
        ++i_;
        continue;
      }
      if (p_[i_] != '<') return false;  // text outside the root
      if (starts("<!--")) {
        if (!comment()) return false;
      } else if (starts("<?")) {
        if (!pi()) return false;
      } else if (!rootSeen && i_ + 1 < n_ && kNameStart[uint8_t(p_[i_ + 1])]) {
        if (!element()) return false;
        rootSeen = true;
      } else {
        return false;  // a document type, a second root, ...
      }
    }
    return rootSeen;
  }

 private:
  template <size_t M>
  bool starts(const char (&s)[M]) const {
    constexpr size_t m = M - 1;
    if (i_ + m > n_) return false;
    for (size_t k = 0; k < m; ++k)
      if (p_[i_ + k] != s[k]) return false;
    return true;
  }
  template <size_t M>
  bool skipIf(const char (&s)[M]) {
    if (!starts(s)) return false;
    i_ += M - 1;
    return true;
  }
  void skipSpace() {
    if (i_ < n_ && p_[i_] == ' ') ++i_;  // one blank is the usual case
    while (i_ < n_ && isSpace(p_[i_])) ++i_;
  }
  // Skips ordinary bytes; stops at the end or at a byte the table marks.
  void skipRun(const std::array<uint8_t, 256>& table) {
    while (i_ + 4 <= n_) {
      if (table[uint8_t(p_[i_])]) return;
      if (table[uint8_t(p_[i_ + 1])]) {
        i_ += 1;
        return;
      }
      if (table[uint8_t(p_[i_ + 2])]) {
        i_ += 2;
        return;
      }
      if (table[uint8_t(p_[i_ + 3])]) {
        i_ += 3;
        return;
      }
      i_ += 4;
    }
    while (i_ < n_ && !table[uint8_t(p_[i_])]) ++i_;
  }
  // At a byte that stopped a run and is not markup: a character XML allows, in valid UTF-8.
  // Advances past it.
  bool character() {
    const unsigned char c = static_cast<unsigned char>(p_[i_]);
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      ++i_;
      return true;
    }
    uint32_t cp;
    size_t len;
    if ((c & 0xE0) == 0xC0) cp = c & 0x1F, len = 2;
    else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, len = 3;
    else if ((c & 0xF8) == 0xF0) cp = c & 0x07, len = 4;
    else return false;
    if (i_ + len > n_) return false;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char b = static_cast<unsigned char>(p_[i_ + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return false;
    i_ += len;
    return true;
  }
  // Skips characters up to `end` (whose first byte the table marks), checking each; leaves i_
  // after `end`. False at the end of the data or at a forbidden character.
  bool skipTo(const std::array<uint8_t, 256>& table, std::string_view end) {
    while (true) {
      skipRun(table);
      if (i_ >= n_) return false;
      if (p_[i_] == end[0]) {
        if (n_ - i_ >= end.size() && std::memcmp(p_ + i_, end.data(), end.size()) == 0) {
          i_ += end.size();
          return true;
        }
        ++i_;
        continue;
      }
      if (!character()) return false;
    }
  }
  // `= "` (blanks allowed around the equals sign): the opening quote of a value, after it.
  bool equalsAndQuote(char* quote) {
    if (i_ + 1 < n_ && p_[i_] == '=' && (p_[i_ + 1] == '"' || p_[i_ + 1] == '\'')) {  // the usual a="b"
      *quote = p_[i_ + 1];
      i_ += 2;
      return true;
    }
    skipSpace();
    if (i_ >= n_ || p_[i_] != '=') return false;
    ++i_;
    skipSpace();
    if (i_ >= n_ || (p_[i_] != '"' && p_[i_] != '\'')) return false;
    *quote = p_[i_++];
    return true;
  }
  bool name(std::string_view* out) {
    const size_t b = i_;
    if (i_ >= n_ || !kNameStart[uint8_t(p_[i_])]) return false;
    ++i_;
    while (i_ + 4 <= n_) {
      if (!kNameChar[uint8_t(p_[i_])]) goto done;
      if (!kNameChar[uint8_t(p_[i_ + 1])]) {
        i_ += 1;
        goto done;
      }
      if (!kNameChar[uint8_t(p_[i_ + 2])]) {
        i_ += 2;
        goto done;
      }
      if (!kNameChar[uint8_t(p_[i_ + 3])]) {
        i_ += 3;
        goto done;
      }
      i_ += 4;
    }
    while (i_ < n_ && kNameChar[uint8_t(p_[i_])]) ++i_;
  done:
    *out = std::string_view(p_ + b, i_ - b);
    return true;
  }
  // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>: version 1.0, UTF-8 only, the three
  // in this order, the last two optional.
  bool declaration() {
    i_ += 5;
    const char* const names[] = {"version", "encoding", "standalone"};
    int next = 0;
    while (true) {
      const size_t before = i_;
      skipSpace();
      if (starts("?>")) {
        i_ += 2;
        return next > 0;
      }
      if (i_ == before) return false;
      std::string_view key;
      if (!name(&key)) return false;
      while (next < 3 && key != names[next]) {
        if (next == 0) return false;  // the version comes first
        ++next;
      }
      if (next == 3) return false;
      char quote;
      if (!equalsAndQuote(&quote)) return false;
      const size_t b = i_;
      while (i_ < n_ && p_[i_] != quote) ++i_;
      if (i_ >= n_) return false;
      const std::string_view value(p_ + b, i_ - b);
      ++i_;
      if (next == 0 && value != "1.0") return false;
      if (next == 1 && value != "UTF-8" && value != "utf-8") return false;
      if (next == 2 && value != "yes" && value != "no") return false;
      ++next;
    }
  }
  // After "<!--": characters up to "--", which must close the comment.
  bool comment() {
    i_ += 4;
    if (!skipTo(kInComment, "--")) return false;
    if (i_ >= n_ || p_[i_] != '>') return false;
    ++i_;
    return true;
  }
  bool pi() {
    i_ += 2;
    std::string_view target;
    if (!name(&target)) return false;
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
      return false;
    if (starts("?>")) {
      i_ += 2;
      return true;
    }
    if (i_ >= n_ || !isSpace(p_[i_])) return false;
    return skipTo(kInPi, "?>");
  }
  // A reference after "&": a predefined entity or a character reference to an allowed character.
  bool reference() {
    ++i_;
    if (i_ >= n_) return false;
    switch (p_[i_]) {
      case 'l': return skipIf("lt;");
      case 'g': return skipIf("gt;");
      case 'a': return skipIf("amp;") || skipIf("apos;");
      case 'q': return skipIf("quot;");
      case '#': break;
      default: return false;
    }
    ++i_;
    uint32_t cp = 0;
    int digits = 0;
    const bool hex = i_ < n_ && p_[i_] == 'x';
    if (hex) ++i_;
    while (i_ < n_ && p_[i_] != ';') {
      const char c = p_[i_];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return false;
      cp = cp * (hex ? 16 : 10) + uint32_t(d);
      if (++digits > 7) return false;
      ++i_;
    }
    if (i_ >= n_ || digits == 0) return false;
    ++i_;  // ';'
    if (cp < 0x20) return cp == 0x9 || cp == 0xA || cp == 0xD;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    return cp != 0xFFFE && cp != 0xFFFF && cp <= 0x10FFFF;
  }
  // An attribute value after its opening quote, up to and past the closing one.
  bool value(char quote) {
    while (true) {
      skipRun(kRecord ? kInValueRecorded : kInValue);
      if (i_ >= n_) return false;
      const char c = p_[i_];
      if (c == quote) {
        ++i_;
        return true;
      }
      if (c == '"' || c == '\'') {
        ++i_;
      } else if (c == '<') {
        return false;
      } else if (c == '&') {
        decode_ = true;
        if (!reference()) return false;
      } else if (kRecord && c == '\r') {
        decode_ = true;
        ++i_;
      } else if (!character()) {
        return false;
      }
    }
  }
  // Remembers an attribute name of the current start tag; false when it was there already. Few
  // attributes are compared one by one, many through a set, so the test stays linear.
  bool newAttribute(std::string_view attr) {
    if (attrCount_ < kFewAttributes) {
      // A name whose length and ends no earlier name shares cannot repeat one: most are told
      // apart by this mark alone.
      const uint64_t mark = uint64_t(1) << ((attr.size() * 31 + uint8_t(attr.front()) + uint8_t(attr.back()) * 7) & 63);
      if (attrMarks_ & mark) {
        for (size_t k = 0; k < attrCount_; ++k)
          if (attrs_[k] == attr) return false;
      }
      attrMarks_ |= mark;
      attrs_[attrCount_++] = attr;
      return true;
    }
    if (attrSet_.empty()) attrSet_.insert(attrs_.begin(), attrs_.end());
    return attrSet_.insert(attr).second;
  }
  // Notes a new element named `tag` as the last child of the open element, if there is one.
  void recordElement(std::string_view tag) {
    const uint32_t index = uint32_t(out_->elements.size());
    FlatXml::Element e;
    e.name = tag;
    e.firstAttribute = uint32_t(out_->attributes.size());
    out_->elements.push_back(e);
    if (!stack_.empty()) {
      Open& parent = stack_.back();
      if (parent.lastChild == FlatXml::kNone) out_->elements[parent.index].firstChild = index;
      else out_->elements[parent.lastChild].nextSibling = index;
      parent.lastChild = index;
    }
  }
  // The text from `begin` to here belongs to the open element; it is noted when the element
  // has none yet and it is not blanks alone.
  void recordText(size_t begin, bool decode) {
    FlatXml::Element& e = out_->elements[stack_.back().index];
    if (e.text.data() || begin == i_) return;
    for (size_t k = begin; k < i_; ++k)
      if (!isSpace(p_[k])) {
        e.text = std::string_view(p_ + begin, i_ - begin);
        if (decode) textsToDecode_.push_back(stack_.back().index);
        return;
      }
  }
  // One attribute of a start tag, at its name: name, value, and (when recording) the note of it.
  bool attribute() {
    std::string_view attr;
    if (!name(&attr)) return false;
    if (attr.substr(0, 5) == "xmlns") return false;  // namespace declarations: the full reader
    if (!newAttribute(attr)) return false;
    char quote;
    if (!equalsAndQuote(&quote)) return false;
    const size_t valueBegin = i_;
    decode_ = false;
    if (!value(quote)) return false;
    if constexpr (kRecord) {
      if (decode_) attributesToDecode_.push_back(uint32_t(out_->attributes.size()));
      out_->attributes.push_back({attr, std::string_view(p_ + valueBegin, i_ - 1 - valueBegin)});
      ++out_->elements.back().attributeCount;
    }
    return true;
  }
  // A start tag, at its '<'; the element is opened unless the tag is empty ("/>").
  bool startTag() {
    ++i_;
    std::string_view tag;
    if (!name(&tag)) return false;
    if constexpr (kRecord) recordElement(tag);
    attrCount_ = 0;
    if (!attrSet_.empty()) attrSet_.clear();
    attrMarks_ = 0;
    while (true) {
      const size_t before = i_;
      skipSpace();
      if (i_ >= n_) return false;
      if (p_[i_] == '>') {
        ++i_;
        stack_.push_back({tag, uint32_t(kRecord ? out_->elements.size() - 1 : 0), FlatXml::kNone});
        return true;
      }
      if (p_[i_] == '/') {
        if (i_ + 1 >= n_ || p_[i_ + 1] != '>') return false;
        i_ += 2;
        return true;
      }
      if (i_ == before) return false;  // attributes are separated by blanks
      if (!attribute()) return false;
    }
  }
  // Characters and references up to the next '<'; when recording, the text is noted.
  bool text() {
    const size_t textBegin = i_;
    decode_ = false;
    while (true) {
      skipRun(kRecord ? kInTextRecorded : kInText);
      if (i_ >= n_) return false;
      const char c = p_[i_];
      if (c == '<') break;
      if (c == '&') {
        decode_ = true;
        if (!reference()) return false;
      } else if (c == ']') {
        if (starts("]]>")) return false;
        ++i_;
      } else if (kRecord && c == '\r') {
        decode_ = true;
        ++i_;
      } else if (!character()) {
        return false;
      }
    }
    if constexpr (kRecord) recordText(textBegin, decode_);
    return true;
  }
  // The content of the open elements up to the next start tag (`*atStart` true), or until the
  // root closes (`*atStart` false).
  bool content(bool* atStart) {
    *atStart = false;
    while (!stack_.empty()) {
      if (!text()) return false;
      if (i_ + 1 < n_ && kNameStart[uint8_t(p_[i_ + 1])]) {  // a start tag, the usual case
        *atStart = true;
        return true;
      }
      if (starts("</")) {
        i_ += 2;
        std::string_view closing;
        if (!name(&closing) || closing != stack_.back().name) return false;
        skipSpace();
        if (i_ >= n_ || p_[i_] != '>') return false;
        ++i_;
        stack_.pop_back();
      } else if (starts("<!--")) {
        if (!comment()) return false;
      } else if (starts("<![CDATA[")) {
        if (kRecord) return false;  // kept as a node of its own: left to pugixml
        i_ += 9;
        if (!skipTo(kInCdata, "]]>")) return false;
      } else if (starts("<?")) {
        if (!pi()) return false;
      } else {
        *atStart = true;  // a start tag
        return true;
      }
    }
    return true;
  }
  // The root element and everything in it, at the root's '<'.
  bool element() {
    bool atStart = true;
    while (atStart)
      if (!startTag() || !content(&atStart)) return false;
    return true;
  }

  const char* p_;
  size_t n_;
  size_t i_ = 0;
  static constexpr size_t kFewAttributes = 16;
  std::array<std::string_view, kFewAttributes> attrs_;
  size_t attrCount_ = 0;
  uint64_t attrMarks_ = 0;
  std::unordered_set<std::string_view> attrSet_;
  // The open elements: name, index in out_ (when recording) and the last child noted.
  struct Open {
    std::string_view name;
    uint32_t index;
    uint32_t lastChild;
  };
  std::vector<Open> stack_;
  FlatXml* out_;
  bool decode_ = false;  // the current value or text holds a reference or a carriage return
  std::vector<uint32_t> attributesToDecode_;
  std::vector<uint32_t> textsToDecode_;
};

// Appends the character `cp` as UTF-8 at `w`; returns the end.
char* putUtf8(char* w, uint32_t cp) {
  if (cp < 0x80) {
    *w++ = char(cp);
  } else if (cp < 0x800) {
    *w++ = char(0xC0 | (cp >> 6));
    *w++ = char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *w++ = char(0xE0 | (cp >> 12));
    *w++ = char(0x80 | ((cp >> 6) & 0x3F));
    *w++ = char(0x80 | (cp & 0x3F));
  } else {
    *w++ = char(0xF0 | (cp >> 18));
    *w++ = char(0x80 | ((cp >> 12) & 0x3F));
    *w++ = char(0x80 | ((cp >> 6) & 0x3F));
    *w++ = char(0x80 | (cp & 0x3F));
  }
  return w;
}

// Decodes, in place, the references (checked by the scan) and line ends of a text or value as
// pugixml reads them: CR LF and a lone CR become LF, a character reference stays what it names.
std::string_view decodeInPlace(std::string_view text) {
  char* const begin = const_cast<char*>(text.data());
  const char* r = begin;
  const char* const end = begin + text.size();
  while (r < end && *r != '&' && *r != '\r') ++r;  // nothing moves before the first one
  char* w = begin + (r - begin);
  while (r < end) {
    const char c = *r;
    if (c == '\r') {
      *w++ = '\n';
      r += (r + 1 < end && r[1] == '\n') ? 2 : 1;
    } else if (c != '&') {
      *w++ = c;
      ++r;
    } else if (r[1] == '#') {
      const bool hex = r[2] == 'x';
      r += hex ? 3 : 2;
      uint32_t cp = 0;
      for (; *r != ';'; ++r) {
        const char d = *r;
        cp = cp * (hex ? 16 : 10) + uint32_t(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
      }
      ++r;
      w = putUtf8(w, cp);
    } else {
      // One of the five predefined entities (the scan let no other through).
      switch (r[1]) {
        case 'l': *w++ = '<', r += 4; break;
        case 'g': *w++ = '>', r += 4; break;
        case 'q': *w++ = '"', r += 6; break;
        default:
          if (r[2] == 'm') *w++ = '&', r += 5;
          else *w++ = '\'', r += 6;
          break;
      }
    }
  }
  return std::string_view(begin, size_t(w - begin));
}

uint32_t flatElement(pugi::xml_node node, FlatXml& out) {
  const uint32_t index = uint32_t(out.elements.size());
  FlatXml::Element e;
  e.name = node.name();
  e.text = node.child_value();
  e.firstAttribute = uint32_t(out.attributes.size());
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    out.attributes.push_back({a.name(), a.value()});
    ++e.attributeCount;
  }
  out.elements.push_back(e);
  return index;
}

}  // namespace

bool scanFlat(char* data, size_t size, FlatXml& out) {
  out.clear();
  // About one attribute for every 16 bytes of a table file: room made once.
  out.attributes.reserve(size / 16);
  out.elements.reserve(size / 128);
  Scanner<true> scan(data, size, &out);
  if (!scan.run()) {
    out.clear();
    return false;
  }
  for (uint32_t a : scan.attributesToDecode()) out.attributes[a].value = decodeInPlace(out.attributes[a].value);
  for (uint32_t e : scan.textsToDecode()) out.elements[e].text = decodeInPlace(out.elements[e].text);
  return true;
}

void flatFromTree(const pugi::xml_document& doc, FlatXml& out) {
  out.clear();
  const pugi::xml_node root = doc.document_element();
  if (!root) return;
  // Depth first in document order, without recursion (a deep document cannot exhaust the stack).
  struct Open {
    uint32_t index;
    pugi::xml_node next;  // the next child to look at
    uint32_t lastChild;
  };
  std::vector<Open> stack{{flatElement(root, out), root.first_child(), FlatXml::kNone}};
  while (!stack.empty()) {
    Open& open = stack.back();
    pugi::xml_node c = open.next;
    while (c && c.type() != pugi::node_element) c = c.next_sibling();
    if (!c) {
      stack.pop_back();
      continue;
    }
    open.next = c.next_sibling();
    const uint32_t index = flatElement(c, out);
    if (open.lastChild == FlatXml::kNone) out.elements[open.index].firstChild = index;
    else out.elements[open.lastChild].nextSibling = index;
    open.lastChild = index;
    stack.push_back({index, c.first_child(), FlatXml::kNone});
  }
}

bool surelyWellFormed(const QByteArray& data) { return Scanner<false>(data.constData(), size_t(data.size())).run(); }

}  // namespace kv::xml
