// kolvane-cli diff FROM TO: what changes from one set of converter images to another, field by
// field in the words of inspect, secrets masked. FROM and TO are each a project folder (compiled
// in memory, bin/ is not touched, with the workspace's firmware when there is one), a folder of images (bin/ or bin/sent/ADDRESS/ with bank1.bin,
// bank2.bin and perhaps Sim52807.sim) or a bank1 file (bank2.bin beside it is taken too).
// Exit 0 when nothing differs, 1 when something does, 2 when a side cannot be read.
#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cli_commands.h"
#include "common/whole_file.h"
#include "compiler/bank_diff.h"
#include "compiler/compiler.h"
#include "update/update_job.h"

namespace kv::cli {

namespace {

std::optional<QByteArray> readIfPresent(const QString& path, QString* error) {
  if (!QFileInfo(path).isFile()) return std::nullopt;
  WholeFile f = readWholeFile(path);
  if (!f) {
    *error = QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(path), f.reason);
    return std::nullopt;
  }
  return std::move(f.bytes);
}

bool load(const QString& what, ImageSet* set, QString* error) {
  const QFileInfo info(what);
  if (info.isFile()) {
    set->bank1 = readIfPresent(info.absoluteFilePath(), error);
    set->bank2 = readIfPresent(info.absolutePath() + QStringLiteral("/bank2.bin"), error);
    return error->isEmpty();
  }
  if (!info.isDir()) {
    *error = QStringLiteral("%1 is neither a project folder, a folder of images nor an image file").arg(what);
    return false;
  }
  const QDir dir(info.absoluteFilePath());
  if (dir.exists(QStringLiteral("bank1.bin"))) {
    set->bank1 = readIfPresent(dir.filePath(QStringLiteral("bank1.bin")), error);
    set->bank2 = readIfPresent(dir.filePath(QStringLiteral("bank2.bin")), error);
    set->firmware = readIfPresent(dir.filePath(QLatin1String(job::kFirmwareFile)), error);
    return error->isEmpty();
  }
  ConfigurationCompiler compiler(ProjectFiles::inFolder(dir.absolutePath()), textTable());
  if (!compiler.Compile_Project(error)) {
    *error = QStringLiteral("%1: %2").arg(what, error->simplified());
    return false;
  }
  set->bank1 = compiler.bank1();
  set->bank2 = compiler.bank2();
  // With the workspace's firmware, as "update --all" sends it: compared with the images sent to an
  // address it shows what an update would change, not "firmware: only before".
  set->firmware = readIfPresent(firmwareFilePath(QCoreApplication::applicationDirPath()), error);
  return error->isEmpty();
}

int runDiff(const QStringList& args) {
  QCommandLineParser cli;
  if (!cli.parse(QStringList{QStringLiteral("diff")} + args)) return printError(cli.errorText()), 2;
  const QStringList sides = cli.positionalArguments();
  if (sides.size() != 2) return printError(QStringLiteral("diff takes two projects or image folders")), 2;
  ImageSet from, to;
  QString error;
  if (!load(sides[0], &from, &error) || !load(sides[1], &to, &error)) return printError(error), 2;
  const QStringList lines = diffImages(from, to);
  const QByteArray text = (lines.isEmpty() ? QStringLiteral("No differences.\n") : lines.join(u'\n') + u'\n').toUtf8();
  std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
  std::fflush(stdout);
  return lines.isEmpty() ? 0 : 1;
}

}  // namespace

static Register diff{
    "diff", runDiff,
    "diff FROM TO\n"
    "  What changes from FROM to TO, field by field as inspect names them (parameters, frame and topic\n"
    "  rows, firmware byte ranges); secrets are masked. Each side is a project folder (compiled in\n"
    "  memory, with the workspace's firmware MASTER/Sim52807.sim when there is one, as update --all\n"
    "  sends it), a folder of images such as PROJECT/bin/sent/ADDRESS, or a bank1 file with bank2.bin\n"
    "  beside it. Exit 0 when nothing differs, 1 when something does, 2 when a side cannot be read.\n"};

}  // namespace kv::cli
