// kolvane-cli broker-test PROJECT_DIR [--timeout SECONDS] [--json] [--topic TOPIC] [--send-will]:
// connects to the project's MQTT broker as the converter would and reports each stage (name,
// TCP, TLS, MQTT connection, a message sent to a test topic and back) with its time and reason.
// Secrets are never printed. Nothing is written into the project.
// Exit 0 when every stage passes, 1 when one fails, 2 on a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "broker/broker_report.h"
#include "broker/broker_test_job.h"
#include "cli_commands.h"
#include "params/param_set.h"
#include "text/text_ids.h"
#include "text/texts.h"
#include "project/workspace.h"

namespace kv::cli {

namespace {

void print(const QString& text) {
  const QByteArray b = text.toUtf8();
  std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
  std::fflush(stdout);
}

const char* verdictKey(StageVerdict v) {
  switch (v) {
    case StageVerdict::Passed: return "passed";
    case StageVerdict::Failed: return "failed";
    case StageVerdict::Skipped: return "not reached";
    case StageVerdict::NotUsed: return "not used";
    case StageVerdict::TimedOut: return "timed out";
    case StageVerdict::Cancelled: return "cancelled";
  }
  return "";
}

QJsonObject toJson(const BrokerSettings& s, const BrokerTestResult& result) {
  QJsonObject broker{{"server", s.host},
                     {"port", s.port},
                     {"client_id", s.clientId},
                     {"username", s.username},
                     {"password", maskedSecret(s.password)},
                     {"tls", s.tls}};
  if (s.tls) {
    broker["server_authentication"] = s.serverAuth;
    broker["client_authentication"] = s.clientAuth;
    if (s.clientAuth) broker["client_key_pass_phrase"] = maskedSecret(s.keyPassPhrase);
  }
  QJsonArray stages;
  for (const StageReport& r : result.stages) {
    QJsonObject o{{"stage", stageName(textTable(), r.stage)}, {"verdict", verdictKey(r.verdict)}, {"ms", r.ms}};
    if (const QString why = reasonText(textTable(), r); !why.isEmpty()) o["detail"] = why;
    if (r.certificate) {
      o["certificate"] = QJsonObject{{"subject", r.certificate->subject},
                                     {"issuer", r.certificate->issuer},
                                     {"not_before", r.certificate->notBefore.toString(Qt::ISODate)},
                                     {"not_after", r.certificate->notAfter.toString(Qt::ISODate)},
                                     {"verified", r.certificate->verified}};
    }
    stages.append(o);
  }
  return {{"broker", broker}, {"stages", stages}, {"passed", result.passed()}};
}

struct Request {
  QString project;
  BrokerTestOptions options;
  bool json = false;
};

// Reads the value of --timeout or --topic; returns what is wrong with it, if anything.
std::optional<QString> readOptionValue(const QString& option, const QString& v, BrokerTestOptions& options) {
  if (option == QLatin1String("--topic")) {
    options.topic = v;
    return std::nullopt;
  }
  bool ok = false;
  const double seconds = v.toDouble(&ok);
  if (!ok || seconds <= 0 || seconds > 3600)
    return QStringLiteral("--timeout takes a number of seconds from 0 to 3600, not %1").arg(v);
  options.timeoutMs = int(seconds * 1000);
  return std::nullopt;
}

// Reads the command line; returns what is wrong with it, if anything.
std::optional<QString> readArgs(const QStringList& args, Request& req) {
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--json")) {
      req.json = true;
    } else if (a == QLatin1String("--send-will")) {
      req.options.projectMessages = true;
    } else if (a == QLatin1String("--timeout") || a == QLatin1String("--topic")) {
      if (i + 1 >= args.size()) return QStringLiteral("%1 needs a value").arg(a);
      if (auto problem = readOptionValue(a, args[++i], req.options)) return problem;
    } else if (a.startsWith(QLatin1String("--"))) {
      return QStringLiteral("unknown option %1").arg(a);
    } else if (req.project.isEmpty()) {
      req.project = a;
    } else {
      return QStringLiteral("broker-test takes one project folder");
    }
  }
  if (req.project.isEmpty()) return QStringLiteral("broker-test takes one project folder");
  if (!QFileInfo(req.project).isDir()) return QStringLiteral("%1 is not a folder").arg(req.project);
  return std::nullopt;
}

// The broker settings of the project's parameters; false (with the error printed) when they cannot be read.
bool readSettings(const QString& project, BrokerSettings* settings) {
  Workspace ws;
  ws.Project_Path = project;
  ws.Set_Files();
  ParamSet params;
  QString error;
  if (!readParGen(ws.ParGen_File, params, &error) ||
      !brokerSettingsFrom(params, QDir(project).absolutePath(), settings, &error)) {
    printError(error);
    return false;
  }
  return true;
}

// Prints the stages in order as they end; a stage not reached is printed before the next one.
class StagePrinter {
 public:
  explicit StagePrinter(const BrokerTestJob& job) : job_(job) {}
  void upTo(int end) {
    for (; next_ < end; ++next_) {
      const QStringList lines = reportLines(textTable(), job_.result().stages[size_t(next_)]);
      QString text = lines.front() + u'\n';
      for (qsizetype i = 1; i < lines.size(); ++i) text += QStringLiteral("    ") + lines[i] + u'\n';
      print(text);
    }
  }

 private:
  const BrokerTestJob& job_;
  int next_ = 0;
};

int runTest(const BrokerSettings& settings, const BrokerTestOptions& options, bool json) {
  BrokerTestJob job;
  QEventLoop loop;
  StagePrinter printer(job);
  if (!json) {
    print(T(Txt::BrokerPort).arg(settings.host, QString::number(settings.port)) + u'\n');
    QObject::connect(&job, &BrokerTestJob::stageDone, [&](const StageReport& r) { printer.upTo(int(r.stage) + 1); });
  }
  QObject::connect(&job, &BrokerTestJob::finished, &loop, &QEventLoop::quit);
  job.start(settings, options);
  loop.exec();
  const BrokerTestResult& result = job.result();
  if (json) {
    print(QString::fromUtf8(QJsonDocument(toJson(settings, result)).toJson(QJsonDocument::Indented)));
  } else {
    printer.upTo(kBrokerStageCount);
    print(T(result.passed() ? Txt::TheBrokerTestPassed : Txt::TheBrokerTestFailed) + u'\n');
  }
  const int code = result.passed() ? 0 : 1;
  // A name lookup that outlived the time-out still holds its thread: leave without waiting.
  if (job.leftWorkerRunning()) std::_Exit(code);
  return code;
}

int runBrokerTestCommand(const QStringList& args) {
  Request req;
  if (const auto problem = readArgs(args, req)) {
    printError(*problem);
    return 2;
  }
  BrokerSettings settings;
  if (!readSettings(req.project, &settings)) return 1;
  return runTest(settings, req.options, req.json);
}

}  // namespace

static Register brokerTest{"broker-test", runBrokerTestCommand, brokerTestUsage};

}  // namespace kv::cli
