/*
 * Reads and writes the program's XML through pugixml. Bytes are read whole, turned into UTF-8 when
 * the declaration names another encoding, parsed, and with strict also checked by the fast scan
 * or, failing that, by QXmlStreamReader. Every failure becomes a sentence naming the source with a
 * line and column counted in the parsed bytes. Writing passes every text through storableText,
 * adds the version comment once after the root and writes the bytes atomically.
 */
#include "common/xml.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include "common/atomicfile.h"
#include "common/xml_wellformed.h"
#include "common/whole_file.h"

namespace kv::xml {

namespace {

// Collects pugixml's output in memory, so serialize returns bytes without touching a file.
struct ByteWriter : pugi::xml_writer {
  QByteArray out;
  void write(const void* data, size_t size) override {
    out.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
  }
};

QString lineAndColumn(const QByteArray& data, ptrdiff_t offset) {
  int line = 1, column = 1;
  const qsizetype end = std::min<qsizetype>(offset, data.size());
  for (qsizetype i = 0; i < end; ++i) {
    if (data[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

}  // namespace

// The encoding that the XML declaration at the start of `data` names, if it names one.
std::optional<QByteArray> declaredEncoding(const QByteArray& data) {
  QByteArrayView d(data);
  // A UTF-8 byte order mark before the declaration is skipped.
  if (d.startsWith("\xEF\xBB\xBF")) d = d.sliced(3);
  // A blank must follow "<?xml", so a processing instruction such as "<?xml-stylesheet" is not
  // taken for a declaration.
  if (!d.startsWith("<?xml") || d.size() < 6 || !QChar::isSpace(uchar(d[5]))) return std::nullopt;
  const qsizetype end = d.indexOf("?>");
  // Without a closing "?>" only the first 256 bytes are searched.
  const QByteArrayView decl = d.first(end < 0 ? std::min<qsizetype>(d.size(), 256) : end);
  const qsizetype at = decl.indexOf("encoding");
  if (at < 0) return std::nullopt;
  // Blanks and equals signs after "encoding" are skipped in any order: for encoding = 'latin1' the
  // quote is ' and latin1 is returned.
  qsizetype i = at + 8;
  while (i < decl.size() && (decl[i] == ' ' || decl[i] == '=' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n'))
    ++i;
  if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return std::nullopt;
  const char quote = decl[i];
  const qsizetype close = decl.indexOf(quote, i + 1);
  if (close < 0) return std::nullopt;
  return decl.sliced(i + 1, close - i - 1).toByteArray();
}

bool toUtf8Document(QByteArray& data, const QString& what, QString* error) {
  const std::optional<QByteArray> enc = declaredEncoding(data);
  // A document without a declared encoding is left as it is and read as UTF-8.
  if (!enc) return true;
  const QByteArray upper = enc->toUpper();
  // UTF-8 and UTF8 in any letter case need no conversion.
  if (upper == "UTF-8" || upper == "UTF8") return true;
  QStringDecoder decoder(enc->constData());
  QString text;
  // An unknown name makes the decoder invalid, so nothing is decoded; hasError then tells bytes
  // that break a known encoding.
  if (decoder.isValid()) text = decoder.decode(data);
  if (!decoder.isValid() || decoder.hasError()) {
    if (error)
      *error = QStringLiteral("%1 cannot be read: it declares the encoding \"%2\", which %3. Save it as UTF-8.")
                   .arg(what, QString::fromLatin1(*enc),
                        decoder.isValid() ? QStringLiteral("its bytes do not follow")
                                          : QStringLiteral("this program does not know"));
    return false;
  }
  QByteArray utf8 = text.toUtf8();
  // The declaration now names what the bytes are.
  const qsizetype at = utf8.indexOf(*enc);
  if (at >= 0) utf8.replace(at, enc->size(), "UTF-8");
  data = std::move(utf8);
  return true;
}

std::optional<QString> wellFormedError(const QByteArray& data, const QString& what) {
  if (surelyWellFormed(data)) return std::nullopt;  // the common case, without the slow reader
  // Only reached when the fast scan cannot vouch for the bytes; the reader stops at the first
  // error, whose line and column are reported.
  QXmlStreamReader reader(data);
  while (!reader.atEnd()) reader.readNext();
  if (!reader.hasError()) return std::nullopt;
  return QStringLiteral("%1 is not a valid XML file: %2 at line %3, column %4")
      .arg(what, reader.errorString())
      .arg(reader.lineNumber())
      .arg(reader.columnNumber());
}

QString parseErrorText(const QByteArray& data, const QString& what, const pugi::xml_parse_result& r) {
  return QStringLiteral("%1 is not a valid XML file: %2 at %3")
      .arg(what, QString::fromUtf8(r.description()), lineAndColumn(data, r.offset));
}

QString noRootText(const QString& what) {
  return QStringLiteral("%1 is not a valid XML file: it holds no root element").arg(what);
}

bool loadBytes(pugi::xml_document& doc, const QByteArray& original, const QString& what, QString* error, unsigned flags,
               bool strict) {
  // load_buffer copies the bytes, so the converted local copy may end with this function.
  QByteArray data = original;
  if (!toUtf8Document(data, what, error)) return false;
  const pugi::xml_parse_result r = doc.load_buffer(data.constData(), size_t(data.size()), flags);
  if (r) {
    // Checked even after a successful parse, so true always comes with a root element.
    if (!doc.document_element()) {
      if (error) *error = noRootText(what);
      return false;
    }
    // The check runs on the converted bytes, whose declaration now says UTF-8, the only encoding
    // the fast scan accepts.
    if (strict) {
      if (auto why = wellFormedError(data, what)) {
        if (error) *error = *why;
        return false;
      }
    }
    return true;
  }
  // The position is counted in the converted bytes, the same ones pugixml parsed.
  if (error) *error = parseErrorText(data, what, r);
  return false;
}

bool load(pugi::xml_document& doc, const QString& path, QString* error, unsigned flags, bool strict) {
  const QString what = QDir::toNativeSeparators(path);
  // No limit is given, so a file of any size is read whole and only CannotOpen or CannotRead can
  // fail it.
  const WholeFile file = readWholeFile(path);
  if (!file) {
    if (error) *error = QStringLiteral("Cannot read %1: %2").arg(what, file.reason);
    return false;
  }
  return loadBytes(doc, file.bytes, what, error, flags, strict);
}

// Only the first child with that name counts; an element with no text gives an empty string, not
// nothing.
std::optional<QString> childText(pugi::xml_node parent, const char* name) {
  pugi::xml_node c = parent.child(name);
  if (!c) return std::nullopt;
  return text(c);
}

std::optional<QString> attribute(pugi::xml_node node, const char* name) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) return std::nullopt;
  // A present but empty attribute gives an empty string, distinct from a missing one.
  return QString::fromUtf8(a.value());
}

pugi::xml_node beginDocument(pugi::xml_document& doc, const char* rootName) {
  // reset drops every earlier node, a version comment included, before the new root is added.
  doc.reset();
  return doc.append_child(rootName);
}

QString storableText(const QString& text) {
  QString out = text;
  const qsizetype n = out.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = out[i].unicode();
    // A valid surrogate pair is passed over as one character; a lone surrogate is replaced below,
    // so "a", U+0001, "b" becomes "a", U+FFFD, "b".
    if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(out[i + 1].unicode())) {
      ++i;  // a pair: one character beyond U+FFFF
      continue;
    }
    // NUL stays: it ends the text for the writer.
    if ((u < 0x20 && u != 0 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF ||
        QChar::isSurrogate(u))
      out[i] = QChar(QChar::ReplacementCharacter);
  }
  return out;
}

pugi::xml_node appendTextElement(pugi::xml_node parent, const char* name, const QString& value) {
  pugi::xml_node e = parent.append_child(name);
  // No text node is made for an empty value, so it is written as an empty element.
  if (!value.isEmpty()) e.append_child(pugi::node_pcdata).set_value(storableText(value).toUtf8().constData());
  return e;
}

QByteArray serialize(pugi::xml_document& doc, bool versionComment) {
  pugi::xml_node last = doc.last_child();
  // The comment is added only when the last node is not already it, so serializing the same
  // document twice leaves one comment.
  if (versionComment && !(last.type() == pugi::node_comment && std::string_view(last.value()) == kVersionComment))
    doc.append_child(pugi::node_comment).set_value(kVersionComment);
  ByteWriter w;
  // Raw format writes no indentation and the declaration line is left out.
  doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return w.out;
}

bool save(pugi::xml_document& doc, const QString& path, QString* error, bool versionComment) {
  // Serializing comes first, so the document holds the version comment even when the write fails.
  return writeFileAtomic(path, serialize(doc, versionComment), error);
}

}  // namespace kv::xml
