// kolvane-cli check PROJECT_DIR [--strict]: every check of the parameter and table windows on the
// project's files and every refusal of the compiler, listing every failure (not only the first)
// in the windows' own words, with file and row; then the warnings, things that compile but are
// very likely mistakes. Exit 0 when nothing fails (warnings alone included, unless --strict), 1
// when anything fails, 2 for a wrong call.
#include <cstdio>

#include <QFileInfo>

#include "cli_commands.h"
#include "compiler/project_check.h"
#include "text/texts.h"

namespace kv::cli {

namespace {

void print(const char* prefix, const ProjectIssue& issue) {
  const QString file = QString::fromLatin1(projectFileFormat(issue.file).fileName);
  const QString line = QString::fromLatin1(prefix) +
                       (issue.where.isEmpty() ? file : file + QStringLiteral(", ") + issue.where) +
                       QStringLiteral(": ") + issue.message + u'\n';
  const QByteArray bytes = line.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

int runCheck(const QStringList& args) {
  QStringList rest = args;
  const bool strict = rest.removeAll(QStringLiteral("--strict")) > 0;
  if (rest.size() != 1) {
    printError(QStringLiteral("check takes one project folder (and --strict)"));
    return 2;
  }
  const QString project = rest[0];
  if (!QFileInfo(project).isDir()) {
    printError(QStringLiteral("%1 is not a folder").arg(project));
    return 2;
  }
  const ProjectReport report = checkProject(ProjectFiles::inFolder(project), textTable());
  for (const ProjectIssue& e : report.errors) print("", e);
  for (const ProjectIssue& w : report.warnings) print("warning: ", w);
  std::fflush(stdout);
  const size_t errors = report.errors.size(), warnings = report.warnings.size();
  if (errors == 0 && warnings == 0) {
    std::fputs("All checks pass.\n", stdout);
    return 0;
  }
  if (errors > 0) std::fprintf(stderr, "%zu failure%s", errors, errors == 1 ? "" : "s");
  if (warnings > 0) std::fprintf(stderr, "%s%zu warning%s", errors > 0 ? ", " : "", warnings, warnings == 1 ? "" : "s");
  std::fputs("\n", stderr);
  return errors > 0 || strict ? 1 : 0;
}

}  // namespace

static Register check{"check", runCheck,
                      "check PROJECT_DIR [--strict]\n"
                      "  Runs every check of the parameter and table windows and every refusal of the compiler on the\n"
                      "  project and lists all failures, then the warnings. Exit 0 when nothing fails, 1 when\n"
                      "  something fails (with --strict: also a warning), 2 for a wrong call.\n",
                      Needs::Nothing};

}  // namespace kv::cli
