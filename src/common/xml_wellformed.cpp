#include "common/xml_wellformed.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace kv::xml {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Names without a colon: a prefixed name is left to the full reader (it checks the namespace).
bool isNameStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNameChar(unsigned char c) {
  return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Every byte is a character XML allows, in valid UTF-8.
bool validChars(const unsigned char* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      ++i;
      continue;
    }
    uint32_t cp;
    size_t len;
    if ((c & 0xE0) == 0xC0) cp = c & 0x1F, len = 2;
    else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, len = 3;
    else if ((c & 0xF8) == 0xF0) cp = c & 0x07, len = 4;
    else return false;
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return false;
    i += len;
  }
  return true;
}

class Scanner {
 public:
  Scanner(const char* p, size_t n) : p_(p), n_(n) {}

  bool run() {
    if (n_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) i_ = 3;
    if (!validChars(reinterpret_cast<const unsigned char*>(p_ + i_), n_ - i_)) return false;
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
      } else if (!rootSeen && i_ + 1 < n_ && isNameStart(static_cast<unsigned char>(p_[i_ + 1]))) {
        if (!element()) return false;
        rootSeen = true;
      } else {
        return false;  // a document type, a second root, ...
      }
    }
    return rootSeen;
  }

 private:
  // Position of the next `needle` at or after `from`, or nullptr.
  const char* find(size_t from, std::string_view needle) const {
    const size_t at = std::string_view(p_, n_).find(needle, from);
    return at == std::string_view::npos ? nullptr : p_ + at;
  }
  bool starts(const char* s) const {
    const size_t m = std::strlen(s);
    return i_ + m <= n_ && std::memcmp(p_ + i_, s, m) == 0;
  }
  void skipSpace() {
    while (i_ < n_ && isSpace(p_[i_])) ++i_;
  }
  // `= "` (blanks allowed around the equals sign): the opening quote of a value, after it.
  bool equalsAndQuote(char* quote) {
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
    if (i_ >= n_ || !isNameStart(static_cast<unsigned char>(p_[i_]))) return false;
    while (i_ < n_ && isNameChar(static_cast<unsigned char>(p_[i_]))) ++i_;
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
  bool comment() {
    const size_t b = i_ + 4;
    const char* end = find(b, "--");
    if (!end || size_t(end - p_) + 2 >= n_ || end[2] != '>') return false;
    i_ = size_t(end - p_) + 3;
    return true;
  }
  bool pi() {
    i_ += 2;
    std::string_view target;
    if (!name(&target)) return false;
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
      return false;
    const char* end = find(i_, "?>");
    if (!end) return false;
    if (size_t(end - p_) != i_ && !isSpace(p_[i_])) return false;
    i_ = size_t(end - p_) + 2;
    return true;
  }
  // A reference after "&": a predefined entity or a character reference to an allowed character.
  bool reference() {
    ++i_;
    for (const char* e : {"lt;", "gt;", "amp;", "apos;", "quot;"})
      if (starts(e)) {
        i_ += std::strlen(e);
        return true;
      }
    if (i_ >= n_ || p_[i_] != '#') return false;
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
  bool element() {
    std::vector<std::string_view> stack;
    std::vector<std::string_view> attrs;
    while (true) {
      // At '<' of a start tag.
      ++i_;
      std::string_view tag;
      if (!name(&tag)) return false;
      attrs.clear();
      bool empty = false;
      while (true) {
        const size_t before = i_;
        skipSpace();
        if (i_ >= n_) return false;
        if (p_[i_] == '>') {
          ++i_;
          break;
        }
        if (p_[i_] == '/') {
          if (i_ + 1 >= n_ || p_[i_ + 1] != '>') return false;
          i_ += 2;
          empty = true;
          break;
        }
        if (i_ == before) return false;  // attributes are separated by blanks
        std::string_view attr;
        if (!name(&attr)) return false;
        for (std::string_view a : attrs)
          if (a == attr) return false;
        attrs.push_back(attr);
        char quote;
        if (!equalsAndQuote(&quote)) return false;
        while (i_ < n_ && p_[i_] != quote) {
          if (p_[i_] == '<') return false;
          if (p_[i_] == '&') {
            if (!reference()) return false;
          } else {
            ++i_;
          }
        }
        if (i_ >= n_) return false;
        ++i_;
      }
      if (!empty) stack.push_back(tag);
      // Content up to the next start tag, or end tags until the root closes.
      while (true) {
        if (stack.empty()) return true;
        while (i_ < n_ && p_[i_] != '<') {
          if (p_[i_] == '&') {
            if (!reference()) return false;
          } else if (p_[i_] == ']' && starts("]]>")) {
            return false;
          } else {
            ++i_;
          }
        }
        if (i_ >= n_) return false;
        if (starts("</")) {
          i_ += 2;
          std::string_view closing;
          if (!name(&closing) || closing != stack.back()) return false;
          skipSpace();
          if (i_ >= n_ || p_[i_] != '>') return false;
          ++i_;
          stack.pop_back();
        } else if (starts("<!--")) {
          if (!comment()) return false;
        } else if (starts("<![CDATA[")) {
          const char* end = find(i_ + 9, "]]>");
          if (!end) return false;
          i_ = size_t(end - p_) + 3;
        } else if (starts("<?")) {
          if (!pi()) return false;
        } else {
          break;  // a start tag
        }
      }
    }
  }

  const char* p_;
  size_t n_;
  size_t i_ = 0;
};

}  // namespace

bool surelyWellFormed(const QByteArray& data) {
  return Scanner(data.constData(), size_t(data.size())).run();
}

}  // namespace kv::xml
