#pragma once
// What changes between two sets of converter images, field by field in the words of the bank
// decoder: parameter names, frame and topic rows, byte ranges of the firmware. Secrets are never
// shown: a changed password is named, its values are not.
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

struct ImageSet {
  std::optional<QByteArray> bank1, bank2, firmware;  // nothing: not part of the set
  quint32 firmwareAddress = 0x8000;                  // where the firmware goes in the converter
};

// The differences from `from` to `to`, one line each; empty when both hold the same. Images that
// only one side holds are named, not compared.
QStringList diffImages(const ImageSet& from, const ImageSet& to);

// What changes from the images kept in `folder` (bank1.bin, bank2.bin, the firmware, named as in
// `images`) to `images`; nothing when the folder holds none of them (a first update).
std::optional<QStringList> diffAgainstFolder(const QString& folder, const QList<std::pair<QString, QByteArray>>& images);

// Byte ranges where `a` and `b` differ, as "0x00100..0x0013F" with `base` added; ranges closer
// than 16 bytes are merged, at most `limit` are listed (then "and N more").
QStringList differingRanges(const QByteArray& a, const QByteArray& b, quint32 base, int limit = 20);

}  // namespace kv
