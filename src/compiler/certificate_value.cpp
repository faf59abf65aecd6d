/*
 * Turns a certificate value into UTF-8 bytes. When the value is a bare file name found in the
 * certificates folder, the file's text is read, refused if it holds control characters other than
 * tab and line breaks, and rewritten with CR LF after every line. Otherwise the value itself is
 * used. isPlainCertificateName first decides whether a value can name a file at all;
 * certificateValue wraps readCertificateFile and falls back to the value's own text when no file
 * was read.
 */
#include "compiler/certificate_value.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/path_guard.h"
#include "common/text_decode.h"
#include "common/whole_file.h"

namespace kv {

bool isPlainCertificateName(const QString& name) {
  // Empty, "." and ".." would resolve to the folder itself or its parent once joined to the folder
  // path, never to a file inside it.
  if (name.isEmpty() || name == u"." || name == u"..") return false;
  for (QChar c : name)
    if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  return true;
}

QString joinLinesCrLf(const QString& text) {
  QString out;
  // The reserve allows one extra character per 32 as a guess at the added CRs, plus room for a
  // final line break.
  out.reserve(text.size() + text.size() / 32 + 2);
  const qsizetype n = text.size();
  qsizetype pos = 0;
  while (pos < n) {
    qsizetype i = pos;
    while (i < n && text[i] != u'\r' && text[i] != u'\n') ++i;
    out += QStringView(text).mid(pos, i - pos);
    out += u"\r\n";
    // CR LF counts as one break, and a lone CR or LF as one. For example "a\r\nb\rc" gives
    // "a\r\nb\r\nc\r\n". A last line without a break still gets one, and an empty text stays empty
    // because the loop never runs.
    if (i < n && text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') i += 2;
    else if (i < n) i += 1;
    pos = i;
  }
  return out;
}

bool readCertificateFile(const QString& value, const QString& certificatesPath, const QString& projectPath,
                         QByteArray* content, bool* fromFile, QString* error) {
  *fromFile = false;
  // Returning true with *fromFile still false tells the caller to use the value as the certificate
  // text itself.
  if (certificatesPath.isEmpty() || !isPlainCertificateName(value)) return true;
  const QString path = certificatesPath + u'/' + value;
  if (!projectPath.isEmpty()) {
    const QString outside = linkOutsideMessage(path, projectPath);
    if (!outside.isEmpty()) {
      if (error) *error = outside;
      return false;
    }
  }
  // A missing path, or a directory of that name, is not an error: the value is then taken as text.
  if (!QFileInfo(path).isFile()) return true;
  const WholeFile f = readWholeFile(path);
  if (!f) {
    if (error)
      *error = QStringLiteral("Cannot read the certificate file %1: %2").arg(QDir::toNativeSeparators(path), f.reason);
    return false;
  }
  const QByteArray& data = f.bytes;
  // The converter takes a PEM text: a binary certificate (DER) or a file with a 0 byte would be
  // cut short or mangled by the text decoding, so it is refused.
  const QString text = decodeText(data, SingleByteFallback::Latin1);
  // Only code units below 0x20 are refused; DEL and higher characters pass. The position is
  // counted from 1, so a 0 byte at index 4 is reported as "0x00 at position 5".
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') {
      if (error)
        *error = QStringLiteral(
                     "The certificate file %1 holds binary data (the character 0x%2 at position %3); "
                     "a PEM text file is expected.")
                     .arg(QDir::toNativeSeparators(path))
                     .arg(unsigned(u), 2, 16, QLatin1Char('0'))
                     .arg(i + 1);
      return false;
    }
  }
  *content = joinLinesCrLf(text).toUtf8();
  *fromFile = true;
  return true;
}

bool certificateValue(const QString& value, const QString& certificatesPath, const QString& projectPath,
                      QByteArray* out, QString* error) {
  bool fromFile = false;
  if (!readCertificateFile(value, certificatesPath, projectPath, out, &fromFile, error)) return false;
  // When the value named no readable file, the value itself becomes the result; a failed read has
  // already returned false.
  if (!fromFile) *out = value.toUtf8();
  return true;
}

}  // namespace kv
