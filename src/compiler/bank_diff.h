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

// The words of the difference lines: English for the command line; the update window gives them
// in the user's language. The field names are the decoder's and stay as they are.
struct DiffWords {
  QString parameter = QStringLiteral("parameter"), receiveFrame = QStringLiteral("receive frame"),
          sendFrame = QStringLiteral("send frame"), subscription = QStringLiteral("subscription"),
          publication = QStringLiteral("publication"), configuration = QStringLiteral("configuration"),
          firmware = QStringLiteral("firmware");
  QString onlyBefore = QStringLiteral("only before"), onlyAfter = QStringLiteral("only after");
  QString secretChanged = QStringLiteral("changed (secret, not shown)");
  QString removed = QStringLiteral("%1 removed: %2"), added = QStringLiteral("%1 added: %2");  // row, its fields
  QString changed = QStringLiteral("changed");
  QString more = QStringLiteral("and %1 more");                // byte ranges not listed
  QString size = QStringLiteral("%1 size: %2 -> %3 bytes");    // image, before, after
  QString bytesDiffer = QStringLiteral("%1 bytes %2 differ");  // image, ranges
};

struct ImageSet {
  std::optional<QByteArray> bank1, bank2, firmware;  // nothing: not part of the set
  quint32 firmwareAddress = 0x8000;                  // where the firmware goes in the converter
};

// The differences from `from` to `to`, one line each; empty when both hold the same. Images that
// only one side holds are named, not compared.
QStringList diffImages(const ImageSet& from, const ImageSet& to, const DiffWords& words = {});

// What changes from the images kept in `folder` (bank1.bin, bank2.bin, the firmware, named as in
// `images`) to `images`; nothing when the folder holds none of them (a first update).
std::optional<QStringList> diffAgainstFolder(const QString& folder, const QList<std::pair<QString, QByteArray>>& images,
                                             const DiffWords& words = {});

// Byte ranges where `a` and `b` differ, as "0x00100..0x0013F" with `base` added; ranges closer
// than 16 bytes are merged, at most `limit` are listed (then "and N more").
QStringList differingRanges(const QByteArray& a, const QByteArray& b, quint32 base, int limit = 20,
                            const DiffWords& words = {});

}  // namespace kv
