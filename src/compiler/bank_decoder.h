#pragma once
// Decodes the two bank files for a person: every named field of the parameter block, the used
// frame records, the MQTT header with its subscriptions and publications, texts resolved through
// their pointers. Checks the sizes, the checksum, the table addresses and that every pointer
// lands inside the MQTT area on a 0-terminated text, and lists plainly whatever is wrong.
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

struct DecodedField {
  QString name;
  QJsonValue value;  // number, text or list of texts
  QString text;      // how a person reads it
};
using DecodedRecord = QList<DecodedField>;

struct BankReport {
  int bank1Size = 0, bank2Size = -1;  // -1: no data image given
  QList<DecodedField> parameters;
  QList<DecodedRecord> receiveFrames, sendFrames;
  QList<DecodedField> mqttHeader;
  QList<DecodedRecord> subscriptions, publications;
  QStringList problems;  // empty when everything checks out

  QString toText() const;
  QJsonObject toJson() const;
};

struct InspectOptions {
  // Passwords, PINs and the client key are masked unless asked for.
  bool showSecrets = false;
};

// `bank2` may be null (not given).
BankReport inspectBanks(const QByteArray& bank1, const QByteArray* bank2, const InspectOptions& options = {});

}  // namespace kv
