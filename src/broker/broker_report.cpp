/*
 * Turns the stage reports of a broker test into display text taken from the caller's text table.
 * Stage names and verdicts are read at fixed offsets from base indices, so the table must hold
 * them one after another in enum order. reasonText picks one table entry per StageReason and fills
 * its %1 with the report's argument. reportLines joins name, verdict, time, reason and certificate
 * details into one line each, and maskedSecret shows a secret only by its length.
 */
#include "broker/broker_report.h"

#include "text/text_ids.h"

namespace kv {

namespace {
// Stage names lie one after another from this index in BrokerStage order; the stage's enum value
// is the offset.
constexpr int kStageNames = Txt::NameResolution;
// Six verdict texts follow this index in the order the switch below uses: Passed, Failed, Skipped,
// NotUsed, TimedOut, Cancelled.
constexpr int kVerdicts = Txt::Passed;
constexpr int kLine = Txt::Ms;
constexpr int kAddresses = Txt::Addresses;
constexpr int kTestTopic = Txt::TestTopic;
constexpr int kSubject = Txt::Subject, kIssuer = Txt::Issuer, kValidity = 1956,
              kNotChecked = Txt::NotCheckedServerAuthenticationIs;
}  // namespace

QString stageName(const TextTable& texts, BrokerStage stage) { return texts.at(kStageNames + int(stage)); }

QString verdictText(const TextTable& texts, StageVerdict verdict) {
  switch (verdict) {
    case StageVerdict::Passed: return texts.at(kVerdicts);
    case StageVerdict::Failed: return texts.at(kVerdicts + 1);
    case StageVerdict::Skipped: return texts.at(kVerdicts + 2);
    case StageVerdict::NotUsed: return texts.at(kVerdicts + 3);
    case StageVerdict::TimedOut: return texts.at(kVerdicts + 4);
    case StageVerdict::Cancelled: return texts.at(kVerdicts + 5);
  }
  // Reached only for a value outside the enumerators; the caller then gets an empty text.
  return {};
}

QString reasonText(const TextTable& texts, const StageReport& r) {
  using R = StageReason;
  // The argument is applied only when the text has a %1, so texts without a placeholder come back
  // unchanged instead of going through QString::arg, which warns when no placeholder is found.
  const auto t = [&](int index) {
    const QString& text = texts.at(index);
    return text.contains(QLatin1String("%1")) ? text.arg(r.arg) : text;
  };
  switch (r.reason) {
    case R::None:
      // A passed stage has no reason, but Resolve and RoundTrip still get a line when arg carries
      // the resolved addresses or the test topic.
      if (r.verdict == StageVerdict::Passed && r.stage == BrokerStage::Resolve && !r.arg.isEmpty())
        return t(kAddresses);
      if (r.verdict == StageVerdict::Passed && r.stage == BrokerStage::RoundTrip && !r.arg.isEmpty())
        return t(kTestTopic);
      return {};
    case R::NoServer: return t(1918);
    case R::UnknownHost: return t(1919);
    case R::ResolveFailed: return t(1920);
    case R::ConnectionRefused: return t(1922);
    case R::ConnectFailed: return t(1923);
    case R::NoAnswer: return t(1924);
    case R::NoServerCertificate: return t(1925);
    case R::ServerCertificateUnreadable: return t(1926);
    case R::ClientCertificateMissing: return t(1927);
    case R::ClientCertificateUnreadable: return t(1928);
    case R::CaCertificateUnreadable: return t(1929);
    case R::ClientKeyMissing: return t(1930);
    case R::ClientKeyUnreadable: return t(1931);
    case R::KeyPassPhraseWrong: return t(1932);
    case R::KeyPassPhraseMissing: return t(1933);
    case R::KeyDoesNotMatch: return t(1934);
    case R::UnknownIssuer: return t(1935);
    case R::CertificateExpired: return t(1936);
    case R::CertificateNotYetValid: return t(1937);
    case R::NameMismatch: return t(1938);
    case R::VerifyFailed: return t(1939);
    case R::RefusedByBroker: return t(1940);
    case R::TlsFailed: return t(1941);
    case R::ClientIdNeedsCleanSession: return t(1942);
    case R::InvalidWill: return t(1943);
    case R::BadProtocolVersion: return t(1944);
    case R::IdentifierRejected: return t(1945);
    case R::ServerUnavailable: return t(1946);
    case R::BadUserNameOrPassword: return t(1947);
    case R::NotAuthorised: return t(1948);
    case R::RefusedOther: return t(1949);
    case R::ConnectionClosed: return t(1950);
    case R::SubscribeRefused: return t(1951);
    case R::MessageNotBack: return t(1952);
  }
  return {};
}

QStringList reportLines(const TextTable& texts, const StageReport& r) {
  // Skipped and NotUsed stages were never timed, so their first line drops the milliseconds and
  // uses the plain "name: verdict" form.
  const bool timed = r.verdict != StageVerdict::Skipped && r.verdict != StageVerdict::NotUsed;
  QStringList lines{
      timed ? texts.at(kLine).arg(stageName(texts, r.stage), verdictText(texts, r.verdict), QString::number(r.ms))
            : QStringLiteral("%1: %2").arg(stageName(texts, r.stage), verdictText(texts, r.verdict))};
  if (const QString why = reasonText(texts, r); !why.isEmpty()) lines << why;
  // The note that the certificate was not checked appears only on a passed stage whose certificate
  // was not verified.
  if (r.certificate) {
    const CertificateInfo& c = *r.certificate;
    lines << texts.at(kSubject).arg(c.subject) << texts.at(kIssuer).arg(c.issuer);
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm 'UTC'");
    lines << texts.at(kValidity).arg(c.notBefore.toString(format), c.notAfter.toString(format));
    if (r.verdict == StageVerdict::Passed && !c.verified) lines << texts.at(kNotChecked);
  }
  return lines;
}

QString maskedSecret(const QString& secret) {
  // An empty secret is shown as two quote marks so it differs from a hidden one; otherwise only
  // the UTF-8 length shows, so "pässword" gives 9 bytes because ä takes two.
  if (secret.isEmpty()) return QStringLiteral("\"\"");
  return QStringLiteral("<hidden: %1 bytes>").arg(secret.toUtf8().size());
}

}  // namespace kv
