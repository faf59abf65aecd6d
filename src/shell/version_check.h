#pragma once
// The version check: asks the maker's web server for the newest version of this software and
// compares it with the program's own. The request runs in the background (the windows stay
// responsive) and gives up after a deadline; any failure means "no newer version known".
#include <QObject>
#include <QString>

#include "text/build_info.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace kv {

// The program's own version, as the server writes versions.
inline const QString SW_Version = QStringLiteral("1.104");

// A version text as a number: the text after the first blank (or the whole text), trimmed; its
// 1st, 3rd, 4th and 5th characters (the 2nd, the point, is skipped) read as a decimal integer.
// "1.104" gives 1104, "VER. 1.105" gives 1105. A text shorter than five characters, or whose
// four characters are not a decimal number, gives -1.
int Conv_Version(const QString& Ver_str);

// True when the server's answer names a version newer than `ownVersion`. The answer is trimmed;
// an empty answer, "VER. 0.000" (in any letter case) and an answer that does not read as a
// version are never newer.
bool answerNamesNewerVersion(const QString& answer, const QString& ownVersion = SW_Version);

// True when the server's answer is one the server gives: empty, "VER. 0.000" or a version.
bool answerIsVersionAnswer(const QString& answer);

// The addresses on the maker's web server (`server` is scheme and host, without a final "/").
QString versionQueryUrl(const QString& server = Maker_Web_Server);
QString downloadPageUrl(const QString& server = Maker_Web_Server);

// One background version check at a time. Check_Version() sends the request and returns at once;
// `finished` reports the result exactly once per started check. A failed request (no connection,
// a refused connection, an error status, garbage, no answer before the deadline) reports false.
class VersionCheck : public QObject {
  Q_OBJECT
 public:
  explicit VersionCheck(QObject* parent = nullptr);
  ~VersionCheck() override;

  // Where the request goes; tests point it at a server of their own on the loopback address.
  QString server = Maker_Web_Server;
  // The check gives up when the whole answer has not arrived within this time.
  int timeoutMs = 10000;

  // Starts a check. While one is running, a second call does nothing (its result comes with the
  // running one's `finished`).
  void Check_Version();
  // Drops a running check without reporting it.
  void cancel();
  bool running() const { return reply_ != nullptr; }
  // Whether the last reported check got the server's answer; false when the server could not
  // be reached, answered with an error or with something that is not a version answer.
  bool answered() const { return answered_; }

 signals:
  void finished(bool newer);

 private:
  void done(bool report);

  QNetworkAccessManager* net_ = nullptr;
  QNetworkReply* reply_ = nullptr;
  QTimer* deadline_ = nullptr;
  bool answered_ = false;
};

}  // namespace kv
