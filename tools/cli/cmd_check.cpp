// kolvane-cli check PROJECT_DIR: every check of the parameter and table windows on the project's
// files, listing every failure (not only the first) in the windows' own words, with file and row.
// Exit 0 when all pass, 1 when anything fails, 2 for a wrong call.
#include <cstdio>
#include <vector>

#include <QFileInfo>

#include "cli_commands.h"
#include "params/param_checks.h"
#include "params/param_set.h"
#include "shell/texts.h"
#include "shell/workspace.h"
#include "tables/frame_tables.h"
#include "tables/topic_table.h"

namespace kv::cli {

namespace {

class Report {
 public:
  void failure(const QString& file, const QString& where, const QString& message) {
    ++count_;
    const QString line = (where.isEmpty() ? file : file + QStringLiteral(", ") + where) + QStringLiteral(": ") +
                         message + u'\n';
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
  }
  void failures(const QString& file, const QString& table, const std::vector<CheckFailure>& list) {
    for (const CheckFailure& f : list) {
      QString where;
      if (f.row >= 0) where = (table.isEmpty() ? QString() : table + u' ') + QStringLiteral("row %1").arg(f.row + 1);
      failure(file, where, f.message);
    }
  }
  // A file that could not be read whole: the reader's reason, one line per problem.
  void load(const QString& file, const LoadReport& r) {
    if (r.problem.isEmpty()) return;
    for (const QString& line : r.problem.split(u'\n')) failure(file, QString(), line);
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

int runCheck(const QStringList& args) {
  if (args.size() != 1) {
    printError(QStringLiteral("check takes one project folder"));
    return 2;
  }
  const QString project = args[0];
  if (!QFileInfo(project).isDir()) {
    printError(QStringLiteral("%1 is not a folder").arg(project));
    return 2;
  }
  if (textTable().size() == 0) Build_Text_Table();
  Workspace ws;
  ws.Project_Path = project;
  ws.Set_Files();
  Report report;
  auto name = [](const QString& path) { return QFileInfo(path).fileName(); };

  if (QFileInfo::exists(ws.ParGen_File)) {
    ParamSet params;
    QString error;
    if (!readParGen(ws.ParGen_File, params, &error))
      report.failure(name(ws.ParGen_File), QString(), error);
    else
      report.failures(name(ws.ParGen_File), QString(), allParameterFailures(params));
  }
  if (QFileInfo::exists(ws.MQTT_Set_Topic_File)) {
    TopicTables topics;
    report.load(name(ws.MQTT_Set_Topic_File), readTopicFile(ws.MQTT_Set_Topic_File, topics));
    report.failures(name(ws.MQTT_Set_Topic_File), T(733), allPublishFailures(topics));
    report.failures(name(ws.MQTT_Set_Topic_File), T(734), allSubscribeFailures(topics));
  }
  if (QFileInfo::exists(ws.J1939_Rec_Frames_File)) {
    Table frames(receiveLayout());
    report.load(name(ws.J1939_Rec_Frames_File), readReceiveFile(ws.J1939_Rec_Frames_File, frames));
    report.failures(name(ws.J1939_Rec_Frames_File), QString(), allReceiveFailures(frames));
  }
  if (QFileInfo::exists(ws.J1939_Send_Frames_File)) {
    Table frames(sendLayout());
    report.load(name(ws.J1939_Send_Frames_File), readSendFile(ws.J1939_Send_Frames_File, frames));
    report.failures(name(ws.J1939_Send_Frames_File), QString(), allSendFailures(frames));
  }
  std::fflush(stdout);
  if (report.count() == 0) {
    std::fputs("All checks pass.\n", stdout);
    return 0;
  }
  std::fprintf(stderr, "%d failure%s\n", report.count(), report.count() == 1 ? "" : "s");
  return 1;
}

}  // namespace

static Register check{"check", runCheck};

}  // namespace kv::cli
