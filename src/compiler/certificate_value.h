#pragma once
// Certificate and key values of ParGen.xml: the bare name of a file in the project's Certificates
// folder, or the certificate text itself (typed or pasted). The compiler and the broker test read
// them the same way.
#include <QByteArray>
#include <QString>

namespace kv {

// A name that can only mean a file inside the Certificates folder itself: no separators, not
// "." or "..", no control characters.
bool isPlainCertificateName(const QString& name);

// Every line of `text` (lines end at CR LF, LF or CR) followed by CR LF.
QString joinLinesCrLf(const QString& text);

// When `value` names a file of `certificatesPath`, sets *fromFile and puts the file's text, its
// lines joined with CR LF after each, as UTF-8 into *content. Otherwise clears *fromFile and
// leaves *content alone (the value is then the certificate text itself); so also when there is
// no folder (an empty `certificatesPath`). Returns false, with the reason in *error, when the
// file exists but cannot be read, and when the name leads through a link outside `projectPath`
// (not checked when `projectPath` is empty).
bool readCertificateFile(const QString& value, const QString& certificatesPath, const QString& projectPath,
                         QByteArray* content, bool* fromFile, QString* error);

// The text a value stands for, as UTF-8: the file's content or the value itself.
bool certificateValue(const QString& value, const QString& certificatesPath, const QString& projectPath,
                      QByteArray* out, QString* error);

}  // namespace kv
