/*
 * Turns the server's version texts into numbers and decides whether an answer names a newer
 * version. VersionCheck sends one GET request through its QNetworkAccessManager and guards it with
 * a single-shot deadline timer. reply_ is non-null only while a check runs. Both the reply's
 * finished handler and done() clear reply_ and stop the timer before emitting `finished`, so each
 * check reports once.
 */
#include "shell/version_check.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "common/intreader.h"

namespace kv {

namespace {

// The answer is a few characters ("VER. 1.105"); anything much longer is not an answer.
constexpr qint64 kMaxAnswerBytes = 64 * 1024;

// Blanks and control characters off both ends.
QString trimBlanks(QStringView s) {
  // Both ends move inward past every character up to 0x20; a text made only of blanks becomes
  // empty.
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 0x20) ++b;
  while (e > b && s[e - 1].unicode() <= 0x20) --e;
  return s.mid(b, e - b).toString();
}

}  // namespace

int Conv_Version(const QString& Ver_str) {
  // For "VER. 1.105" the blank is at 3, which leaves "1.105"; its characters 1, 1, 0 and 5 give
  // 1105.
  const qsizetype blank = Ver_str.indexOf(u' ');
  const QString v = trimBlanks(blank >= 0 ? QStringView(Ver_str).mid(blank + 1) : QStringView(Ver_str));
  if (v.size() < 5) return -1;
  // v[1] is skipped without checking that it is a point.
  const QChar four[] = {v[0], v[2], v[3], v[4]};
  const QString digits(four, 4);
  for (QChar c : digits)
    if (c < u'0' || c > u'9') return -1;
  return readIntOr(digits, -1);
}

bool answerNamesNewerVersion(const QString& answer, const QString& ownVersion) {
  const QString a = trimBlanks(answer);
  if (a.isEmpty() || a.toUpper() == QLatin1String("VER. 0.000")) return false;
  const int own = Conv_Version(ownVersion);
  const int offered = Conv_Version(a);
  // An unreadable own version or answer never counts as newer.
  if (own < 0 || offered < 0) return false;
  // An own version of 1104 and an answer of "VER. 1.105" give 1105 > 1104, so true; equal numbers
  // give false.
  return offered > own;
}

bool answerIsVersionAnswer(const QString& answer) {
  const QString a = trimBlanks(answer);
  return a.isEmpty() || a.toUpper() == QLatin1String("VER. 0.000") || Conv_Version(a) >= 0;
}

QString versionQueryUrl(const QString& server) {
  return server + QStringLiteral("/home/download/GetversionSW.asp?nomesw=") + SW_Code;
}

QString downloadPageUrl(const QString& server) {
  return server + QStringLiteral("/Home/download/download.asp#") + Device_Code;
}

VersionCheck::VersionCheck(QObject* parent) : QObject(parent) {
  net_ = new QNetworkAccessManager(this);
  deadline_ = new QTimer(this);
  deadline_->setSingleShot(true);
  // Running past the deadline aborts the request and reports false.
  connect(deadline_, &QTimer::timeout, this, [this] { done(true); });
}

// Destroying the object drops a running check without emitting `finished`.
VersionCheck::~VersionCheck() { cancel(); }

void VersionCheck::Check_Version() {
  if (reply_) return;
  QNetworkRequest request{QUrl(versionQueryUrl(server))};
  // No cookies kept or sent, plain HTTP/1.x.
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  // A redirect is followed only to the same host (and never from HTTPS down to HTTP).
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  // The first address is kept so that redirect targets can be compared with it.
  const QUrl asked = request.url();
  QNetworkReply* reply = net_->get(request);
  reply_ = reply;
  connect(reply, &QNetworkReply::redirected, this, [this, reply, asked](const QUrl& to) {
    if (reply != reply_) return;
    const bool sameHost = to.host().compare(asked.host(), Qt::CaseInsensitive) == 0;
    const bool downgrade = asked.scheme() == u"https" && to.scheme() != u"https";
    // A redirect is followed only after redirectAllowed is emitted; any other redirect aborts and
    // reports false.
    if (sameHost && !downgrade) emit reply->redirectAllowed();
    else done(true);
  });
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    // An answer that grows past the cap is aborted before it has all arrived.
    if (reply == reply_ && reply->bytesAvailable() > kMaxAnswerBytes) done(true);
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    if (reply != reply_) return;
    // With no HTTP status the value reads as 0, which fails the 2xx test.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool newer = false;
    // Reset first so that every failed path leaves answered() false.
    answered_ = false;
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
      const QString answer = QString::fromUtf8(reply->read(kMaxAnswerBytes + 1));
      answered_ = answerIsVersionAnswer(answer);
      newer = answered_ && answerNamesNewerVersion(answer);
    }
    // Clearing reply_ before emitting lets a slot on `finished` start a new check right away.
    QNetworkReply* r = reply_;
    reply_ = nullptr;
    deadline_->stop();
    r->deleteLater();
    emit finished(newer);
  });
  deadline_->start(timeoutMs);
}

// Reports nothing, unlike the deadline and redirect paths.
void VersionCheck::cancel() { done(false); }

// Ends the running check without an answer; reports "no newer version" when `report` is set.
void VersionCheck::done(bool report) {
  deadline_->stop();
  QNetworkReply* r = reply_;
  if (!r) return;
  reply_ = nullptr;
  // Disconnecting before abort keeps the finished signal that abort raises from reaching the
  // handlers above and reporting twice.
  disconnect(r, nullptr, this, nullptr);
  r->abort();
  r->deleteLater();
  answered_ = false;
  if (report) emit finished(false);
}

}  // namespace kv
