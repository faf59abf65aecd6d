// kolvane-cli inspect BANK1 [BANK2] [--json] [--show-secrets]: the images decoded for a person,
// with every check of sizes, checksum and pointers. Exit 0 when every check passes, 1 when a
// problem is found or a file cannot be read, 2 on a wrong command line.
#include <cstdio>

#include <QFile>
#include <QJsonDocument>

#include "cli_commands.h"
#include "common/whole_file.h"
#include "compiler/bank_decoder.h"
#include "compiler/memory_images.h"

namespace kv::cli {

// Reads a bank file of at most `capacity` bytes. A larger file is refused before it is read
// (also one that only turns out larger while reading, such as a pipe).
static bool readBank(const QString& path, qint64 capacity, QByteArray* out) {
  WholeFile f = readWholeFile(path, capacity);
  if (f.failure == WholeFile::Failure::TooLarge) {
    printError(
        QStringLiteral("%1 is larger than the converter's room for this image (%2 bytes)").arg(path).arg(capacity));
    return false;
  }
  if (!f) {
    printError(QStringLiteral("cannot read %1: %2").arg(path, f.reason));
    return false;
  }
  *out = std::move(f.bytes);
  return true;
}

static int runInspect(const QStringList& args) {
  QStringList files;
  InspectOptions options;
  bool json = false;
  for (const QString& a : args) {
    if (a == QLatin1String("--json")) json = true;
    else if (a == QLatin1String("--show-secrets")) options.showSecrets = true;
    else if (a.startsWith(QLatin1String("--"))) {
      printError(QStringLiteral("unknown option %1").arg(a));
      return 2;
    } else files << a;
  }
  if (files.isEmpty() || files.size() > 2) {
    printError(QStringLiteral("inspect takes bank1.bin and optionally bank2.bin"));
    return 2;
  }
  QByteArray bank1, bank2;
  if (!readBank(files[0], kParamImageCapacity, &bank1)) return 1;
  if (files.size() == 2 && !readBank(files[1], kDataImageCapacity, &bank2)) return 1;
  const BankReport report = inspectBanks(bank1, files.size() == 2 ? &bank2 : nullptr, options);
  const QByteArray out =
      json ? QJsonDocument(report.toJson()).toJson(QJsonDocument::Indented) : report.toText().toUtf8();
  std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
  std::fflush(stdout);
  return report.problems.isEmpty() ? 0 : 1;
}

static Register inspect{"inspect", runInspect,
                        "inspect BANK1 [BANK2] [--json] [--show-secrets]\n"
                        "  Decodes the memory images for a person and checks sizes, checksum and pointers; passwords,\n"
                        "  PINs and the client key are masked unless --show-secrets. Exit 0 when every check passes,\n"
                        "  1 when a problem is found, 2 for a wrong call.\n"};

}  // namespace kv::cli
