#pragma once
// The broker test in words from a text table (the caller's), for the window and the command line.
#include <QString>
#include <QStringList>

#include "broker/broker_test.h"
#include "text/texts.h"

namespace kv {

QString stageName(const TextTable& texts, BrokerStage stage);
QString verdictText(const TextTable& texts, StageVerdict verdict);
// Why the stage ended so (empty when there is nothing to add).
QString reasonText(const TextTable& texts, const StageReport& report);
// "TLS handshake: passed (12 ms)", then the reason and the certificate, one line each.
QStringList reportLines(const TextTable& texts, const StageReport& report);
// A value for showing: secrets as "<hidden: N bytes>", like the bank file inspection.
QString maskedSecret(const QString& secret);

}  // namespace kv
