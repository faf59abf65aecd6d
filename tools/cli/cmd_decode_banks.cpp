// kolvane-cli inspect BANK1 [BANK2] [--json] [--show-secrets]: the images decoded for a person,
// with every check of sizes, checksum and pointers. Exit 0 when every check passes, 1 when a
// problem is found or a file cannot be read, 2 on a wrong command line.
#include <cstdio>

#include <QFile>
#include <QJsonDocument>

#include "cli_commands.h"
#include "compiler/bank_decoder.h"

namespace kv::cli {

static bool readAll(const QString& path, QByteArray* out) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    printError(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return false;
  }
  *out = f.readAll();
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
  if (!readAll(files[0], &bank1)) return 1;
  if (files.size() == 2 && !readAll(files[1], &bank2)) return 1;
  const BankReport report = inspectBanks(bank1, files.size() == 2 ? &bank2 : nullptr, options);
  const QByteArray out = json ? QJsonDocument(report.toJson()).toJson(QJsonDocument::Indented) : report.toText().toUtf8();
  std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
  std::fflush(stdout);
  return report.problems.isEmpty() ? 0 : 1;
}

static Register inspect{"inspect", runInspect};

}  // namespace kv::cli
