// kolvane-cli export PROJECT TABLE FILE.csv / import PROJECT TABLE FILE.csv: one table of a
// project as CSV. TABLE is publish, subscribe, receive or send; FILE "-" is standard output or
// input. Import runs the checks of the table's window and the compiler's and writes nothing
// when they fail, nor when the compiler warns unless --force is given.
#include <cstdio>

#include <QFile>
#include <QFileInfo>

#include "cli_commands.h"
#include "common/atomicfile.h"
#include "compiler/project_check.h"
#include "project/project_files.h"
#include "project/project_xml.h"
#include "tables/frame_tables.h"
#include "tables/table_csv.h"
#include "tables/topic_table.h"
#include "text/check_words.h"

namespace kv::cli {

namespace {

// The project's tables as one window holds them.
struct Tables {
  TopicTables topics;
  Table receive{receiveLayout()};
  Table send{sendLayout()};
};

struct Which {
  ProjectFileKind kind;
  Table* table;
  int rows;  // the rows the file holds
};

bool which(const QString& name, Tables& t, Which* out) {
  if (name == u"publish") *out = {ProjectFileKind::Topics, &t.topics.publish, t.topics.publishRows()};
  else if (name == u"subscribe") *out = {ProjectFileKind::Topics, &t.topics.subscribe, t.topics.subscribeRows()};
  else if (name == u"receive") *out = {ProjectFileKind::ReceiveFrames, &t.receive, receiveActiveRows(t.receive)};
  else if (name == u"send") *out = {ProjectFileKind::SendFrames, &t.send, sendWrittenRows(t.send)};
  else return false;
  return true;
}

LoadReport load(ProjectFileKind kind, const QString& path, Tables& t) {
  switch (kind) {
    case ProjectFileKind::Topics: return readTopicFile(path, t.topics, textTable());
    case ProjectFileKind::ReceiveFrames: return readReceiveFile(path, t.receive, textTable());
    default: return readSendFile(path, t.send, textTable());
  }
}

QByteArray bytesOf(ProjectFileKind kind, const Tables& t) {
  switch (kind) {
    case ProjectFileKind::Topics: return serializeTopicFile(t.topics);
    case ProjectFileKind::ReceiveFrames: return serializeReceiveFile(t.receive);
    default: return serializeSendFile(t.send);
  }
}

std::optional<CheckFailure> firstFailure(ProjectFileKind kind, const Tables& t) {
  switch (kind) {
    case ProjectFileKind::Topics: return firstTopicFailure(t.topics);
    case ProjectFileKind::ReceiveFrames: return firstReceiveFailure(t.receive);
    default: return firstSendFailure(t.send);
  }
}

int exportCsv(const Which& w, const QString& csvPath) {
  const QByteArray csv = tableToCsv(*w.table, w.rows);
  if (csvPath == u"-") {
    std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  QString error;
  if (!writeFileAtomic(csvPath, csv, &error)) {
    printError(error.simplified());
    return 1;
  }
  return 0;
}

// The CSV file's bytes (csvPath "-" is standard input); false (with the error printed) when it cannot be read.
bool readCsvInput(const QString& csvPath, QByteArray* bytes) {
  QFile in;
  const bool opened =
      csvPath == u"-" ? in.open(stdin, QIODevice::ReadOnly) : (in.setFileName(csvPath), in.open(QIODevice::ReadOnly));
  if (!opened) {
    printError(QStringLiteral("%1 cannot be read: %2").arg(csvPath, in.errorString()));
    return false;
  }
  *bytes = in.readAll();
  return true;
}

void printWarnings(const std::vector<ProjectIssue>& warnings) {
  for (const ProjectIssue& issue : warnings)
    std::fprintf(stderr, "warning: %s\n",
                 (issue.where.isEmpty() ? issue.message : issue.where + QStringLiteral(": ") + issue.message)
                     .simplified()
                     .toLocal8Bit()
                     .constData());
}

// Replaces the table by the CSV file and writes the project file at `path`, after the window's and
// the compiler's checks.
int importCsv(const QString& csvPath, const Which& w, Tables& t, const ProjectFiles& files, const QString& path,
              bool force) {
  QByteArray csv;
  if (!readCsvInput(csvPath, &csv)) return 1;
  QString error;
  if (!tableFromCsv(csv, *w.table, textTable(), &error)) {
    printError(error);
    return 1;
  }
  if (const std::optional<CheckFailure> f = firstFailure(w.kind, t)) {
    printError(wordFailure(textTable(), *f).simplified());
    return 1;
  }
  const QByteArray bytes = bytesOf(w.kind, t);
  const FileVerdict verdict = verdictWith(files, w.kind, bytes, textTable());
  if (!verdict.error.isEmpty()) {
    printError(verdict.error.simplified());
    return 1;
  }
  printWarnings(verdict.warnings);
  if (!verdict.warnings.empty() && !force) {
    printError(QStringLiteral("not imported because of the warnings above; --force imports anyway"));
    return 1;
  }
  if (!writeFileAtomic(path, bytes, &error)) {
    printError(error.simplified());
    return 1;
  }
  return 0;
}

int run(QStringList args, bool exporting) {
  const char* name = exporting ? "export" : "import";
  // The window asks whether to save despite the compiler's warnings; here --force says yes.
  const bool force = !exporting && args.removeAll(QStringLiteral("--force")) > 0;
  if (args.size() != 3) {
    printError(QStringLiteral("%1 takes a project folder, a table (publish, subscribe, receive or send) and a CSV file")
                   .arg(QLatin1String(name)));
    return 2;
  }
  const QString project = args[0], csvPath = args[2];
  if (!QFileInfo(project).isDir()) {
    printError(QStringLiteral("%1 is not a folder").arg(project));
    return 1;
  }
  Tables t;
  Which w{};
  if (!which(args[1], t, &w)) {
    printError(QStringLiteral("unknown table '%1': publish, subscribe, receive or send").arg(args[1]));
    return 2;
  }
  const ProjectFiles files = ProjectFiles::inFolder(project);
  const QString path = pathOf(files, w.kind);
  const LoadReport report = load(w.kind, path, t);
  if (!report.complete) {
    printError(report.problem.simplified());
    return 1;
  }
  which(args[1], t, &w);  // the row count of the loaded table
  return exporting ? exportCsv(w, csvPath) : importCsv(csvPath, w, t, files, path, force);
}

}  // namespace

static Register exportCommand{
    "export", [](const QStringList& a) { return run(a, true); },
    "export PROJECT_DIR TABLE FILE\n"
    "  write a table (publish, subscribe, receive or send) as CSV (FILE - is standard output)"};
static Register importCommand{"import", [](const QStringList& a) { return run(a, false); },
                              "import PROJECT_DIR TABLE FILE [--force]\n"
                              "  replace a table by a CSV file after the window's and the compiler's checks\n"
                              "  (FILE - is standard input; --force saves despite warnings)"};

}  // namespace kv::cli
