#include "broker/broker_report.h"

#include "shell/texts.h"

namespace kv {

namespace {
constexpr int kStageNames = 1126;
constexpr int kVerdicts = 1131;
constexpr int kLine = 1137;
constexpr int kAddresses = 1141;
constexpr int kTestTopic = 1173;
constexpr int kSubject = 1174, kIssuer = 1175, kValidity = 1176, kNotChecked = 1177;
}  // namespace

QString stageName(BrokerStage stage) { return T(kStageNames + int(stage)); }

QString verdictText(StageVerdict verdict) {
  switch (verdict) {
    case StageVerdict::Passed: return T(kVerdicts);
    case StageVerdict::Failed: return T(kVerdicts + 1);
    case StageVerdict::Skipped: return T(kVerdicts + 2);
    case StageVerdict::NotUsed: return T(kVerdicts + 3);
    case StageVerdict::TimedOut: return T(kVerdicts + 4);
    case StageVerdict::Cancelled: return T(kVerdicts + 5);
  }
  return {};
}

QString reasonText(const StageReport& r) {
  using R = StageReason;
  const auto t = [&r](int index) { return T(index).contains(QLatin1String("%1")) ? T(index).arg(r.arg) : T(index); };
  switch (r.reason) {
    case R::None:
      if (r.verdict == StageVerdict::Passed && r.stage == BrokerStage::Resolve && !r.arg.isEmpty()) return t(kAddresses);
      if (r.verdict == StageVerdict::Passed && r.stage == BrokerStage::RoundTrip && !r.arg.isEmpty()) return t(kTestTopic);
      return {};
    case R::NoServer: return t(1138);
    case R::UnknownHost: return t(1139);
    case R::ResolveFailed: return t(1140);
    case R::ConnectionRefused: return t(1142);
    case R::ConnectFailed: return t(1143);
    case R::NoAnswer: return t(1144);
    case R::NoServerCertificate: return t(1145);
    case R::ServerCertificateUnreadable: return t(1146);
    case R::ClientCertificateMissing: return t(1147);
    case R::ClientCertificateUnreadable: return t(1148);
    case R::CaCertificateUnreadable: return t(1149);
    case R::ClientKeyMissing: return t(1150);
    case R::ClientKeyUnreadable: return t(1151);
    case R::KeyPassPhraseWrong: return t(1152);
    case R::KeyPassPhraseMissing: return t(1153);
    case R::KeyDoesNotMatch: return t(1154);
    case R::UnknownIssuer: return t(1155);
    case R::CertificateExpired: return t(1156);
    case R::CertificateNotYetValid: return t(1157);
    case R::NameMismatch: return t(1158);
    case R::VerifyFailed: return t(1159);
    case R::RefusedByBroker: return t(1160);
    case R::TlsFailed: return t(1161);
    case R::ClientIdNeedsCleanSession: return t(1162);
    case R::InvalidWill: return t(1163);
    case R::BadProtocolVersion: return t(1164);
    case R::IdentifierRejected: return t(1165);
    case R::ServerUnavailable: return t(1166);
    case R::BadUserNameOrPassword: return t(1167);
    case R::NotAuthorised: return t(1168);
    case R::RefusedOther: return t(1169);
    case R::ConnectionClosed: return t(1170);
    case R::SubscribeRefused: return t(1171);
    case R::MessageNotBack: return t(1172);
  }
  return {};
}

QStringList reportLines(const StageReport& r) {
  const bool timed = r.verdict != StageVerdict::Skipped && r.verdict != StageVerdict::NotUsed;
  QStringList lines{timed ? T(kLine).arg(stageName(r.stage), verdictText(r.verdict), QString::number(r.ms))
                          : QStringLiteral("%1: %2").arg(stageName(r.stage), verdictText(r.verdict))};
  if (const QString why = reasonText(r); !why.isEmpty()) lines << why;
  if (r.certificate) {
    const CertificateInfo& c = *r.certificate;
    lines << T(kSubject).arg(c.subject) << T(kIssuer).arg(c.issuer);
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm 'UTC'");
    lines << T(kValidity).arg(c.notBefore.toString(format), c.notAfter.toString(format));
    if (r.verdict == StageVerdict::Passed && !c.verified) lines << T(kNotChecked);
  }
  return lines;
}

QString maskedSecret(const QString& secret) {
  if (secret.isEmpty()) return QStringLiteral("\"\"");
  return QStringLiteral("<hidden: %1 bytes>").arg(secret.toUtf8().size());
}

}  // namespace kv
