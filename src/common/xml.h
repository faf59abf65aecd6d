#pragma once
// Small helper over pugixml for the program's XML files (settings, project files, job file).
//
// Reading: the root is the document element, whatever its name; a declaration, comments or
// processing instructions before it are skipped. Writing: one root element, children and
// attributes in the order they are added, then the comment "SW_VERSION = 1.104" after the root;
// UTF-8, no declaration, no indentation. CR and LF inside attribute values are written as
// character references, so multi-line values come back unchanged.
#include <optional>

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

namespace kv::xml {

// Parse flags for reading: the defaults, but line breaks inside attribute values are kept
// rather than turned into blanks.
constexpr unsigned kReadFlags = pugi::parse_default & ~pugi::parse_wconv_attribute;

inline constexpr const char* kVersionComment = "SW_VERSION = 1.104";

// Loads `path` into `doc`. On failure returns false and sets `error` to a sentence naming the
// file and the reason (the parser's description with line and column, or the system's reason
// when the file cannot be read). pugixml forgives some faults (a repeated attribute, a second
// root, an unknown entity); with `strict` such a file is refused too, as any XML reader would.
bool load(pugi::xml_document& doc, const QString& path, QString* error, unsigned flags = kReadFlags,
          bool strict = false);
// Same for bytes already in memory; `what` names the source in the error text.
bool loadBytes(pugi::xml_document& doc, const QByteArray& data, const QString& what, QString* error,
               unsigned flags = kReadFlags, bool strict = false);
// A document whose declaration names an encoding other than UTF-8 is turned into UTF-8 bytes
// (its declaration then says UTF-8), so that every reader sees the same characters. False with
// the reason in `error` when the encoding is unknown or the bytes do not follow it.
bool toUtf8Document(QByteArray& data, const QString& what, QString* error);

// The reason why `data` is not well-formed XML ("<what> is not a valid XML file: ... at line L,
// column C"), or nothing when it is.
std::optional<QString> wellFormedError(const QByteArray& data, const QString& what);

// The message for a parse that pugixml refused ("<what> is not a valid XML file: <reason> at line L,
// column C"), the position counted in `data`.
QString parseErrorText(const QByteArray& data, const QString& what, const pugi::xml_parse_result& r);
// The message for a document without a root element.
QString noRootText(const QString& what);

// The first character of `text` that an XML 1.0 file cannot hold (a control character other
// than tab, line feed and carriage return, or a non-character), or nothing.
inline std::optional<char16_t> unstorableCharacter(const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (char16_t(u - 0x20) < 0xFFDE) continue;  // U+0020..U+FFFD: the usual case
    if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF) return u;
  }
  return std::nullopt;
}

// `text` as an XML 1.0 file can hold it: every character unstorableCharacter() names (and every
// unpaired surrogate) becomes U+FFFD, the replacement character, so that a writer never produces
// a file that the readers refuse, and the reader shows where something was replaced.
QString storableText(const QString& text);

// The document element (null when the document holds none).
inline pugi::xml_node root(const pugi::xml_document& doc) { return doc.document_element(); }

inline QString str(const char* s) { return QString::fromUtf8(s); }
inline QString text(pugi::xml_node node) { return QString::fromUtf8(node.child_value()); }

// Text of the first child element named `name`, or nothing when there is no such child.
std::optional<QString> childText(pugi::xml_node parent, const char* name);
// Value of the attribute `name`, or nothing when it is missing.
std::optional<QString> attribute(pugi::xml_node node, const char* name);

// Empties `doc` and gives it a root element named `rootName`.
pugi::xml_node beginDocument(pugi::xml_document& doc, const char* rootName);
// Adds an element with a text child (an empty text adds no text node).
pugi::xml_node appendTextElement(pugi::xml_node parent, const char* name, const QString& value);
inline void setAttribute(pugi::xml_node node, const char* name, const QString& value) {
  node.append_attribute(name).set_value(storableText(value).toUtf8().constData());
}
// The document as the program writes it: the version comment after the root is added unless
// `versionComment` is false (the settings file holds its root element alone).
QByteArray serialize(pugi::xml_document& doc, bool versionComment = true);
// serialize() and write it atomically to `path`.
bool save(pugi::xml_document& doc, const QString& path, QString* error, bool versionComment = true);

}  // namespace kv::xml
