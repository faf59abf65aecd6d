#pragma once
// What a project keeps of its updates: the images last sent to each address (bin/sent/ADDRESS/),
// to compare the next update with, and the update log bin/update.log (a site record: date,
// address, options, result and the images' checksums; never a secret).
#include <QByteArray>
#include <QList>
#include <QString>

namespace kv {

struct SentImage {
  QString name;  // file name: Sim52807.sim, bank1.bin, bank2.bin
  QByteArray bytes;
};

// CRC-32 (IEEE 802.3) of an image, as the converter's CHECK command computes it.
quint32 imageCrc32(const QByteArray& data);

// PROJECT/bin/sent/ADDRESS, the address in dotted decimal form.
QString sentImagesFolder(const QString& projectFolder, quint32 address);

// Keeps `images` as the ones last sent to `address` (each replaces its earlier copy; an image not
// sent this time stays). False with the reason when one cannot be written.
bool keepSentImages(const QString& projectFolder, quint32 address, const QList<SentImage>& images, QString* error);

// One line of the update log: "DATE ADDRESS OPTIONS exit=CODE NAME crc32=HEX, ... | RESULT".
QString updateLogLine(quint32 address, const QString& options, int exitCode, const QList<SentImage>& images,
                      const QString& result);

// Appends `line` to PROJECT/bin/update.log; runs in parallel take turns through a lock file.
bool appendUpdateLog(const QString& projectFolder, const QString& line, QString* error);

}  // namespace kv
