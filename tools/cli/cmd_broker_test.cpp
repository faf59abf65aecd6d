// kolvane-cli broker-test PROJECT_DIR [--timeout SECONDS] [--json] [--topic TOPIC] [--send-will]:
// connects to the project's MQTT broker as the converter would and reports each stage (name,
// TCP, TLS, MQTT connection, a message sent to a test topic and back) with its time and reason.
// Secrets are never printed. Nothing is written into the project.
// Exit 0 when every stage passes, 1 when one fails, 2 on a wrong command line.
#include <cstdio>
#include <cstdlib>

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

int runBrokerTestCommand(const QStringList& args) {
  QString project;
  BrokerTestOptions options;
  bool json = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--json")) {
      json = true;
    } else if (a == QLatin1String("--send-will")) {
      options.projectMessages = true;
    } else if (a == QLatin1String("--timeout") || a == QLatin1String("--topic")) {
      if (i + 1 >= args.size()) {
        printError(QStringLiteral("%1 needs a value").arg(a));
        return 2;
      }
      const QString v = args[++i];
      if (a == QLatin1String("--topic")) {
        options.topic = v;
        continue;
      }
      bool ok = false;
      const double seconds = v.toDouble(&ok);
      if (!ok || seconds <= 0 || seconds > 3600) {
        printError(QStringLiteral("--timeout takes a number of seconds from 0 to 3600, not %1").arg(v));
        return 2;
      }
      options.timeoutMs = int(seconds * 1000);
    } else if (a.startsWith(QLatin1String("--"))) {
      printError(QStringLiteral("unknown option %1").arg(a));
      return 2;
    } else if (project.isEmpty()) {
      project = a;
    } else {
      printError(QStringLiteral("broker-test takes one project folder"));
      return 2;
    }
  }
  if (project.isEmpty()) {
    printError(QStringLiteral("broker-test takes one project folder"));
    return 2;
  }
  if (!QFileInfo(project).isDir()) {
    printError(QStringLiteral("%1 is not a folder").arg(project));
    return 2;
  }
  Workspace ws;
  ws.Project_Path = project;
  ws.Set_Files();
  ParamSet params;
  QString error;
  if (!readParGen(ws.ParGen_File, params, &error)) {
    printError(error);
    return 1;
  }
  BrokerSettings settings;
  if (!brokerSettingsFrom(params, QDir(project).absolutePath(), &settings, &error)) {
    printError(error);
    return 1;
  }

  BrokerTestJob job;
  QEventLoop loop;
  // Stages are printed in order as they end; a stage not reached is printed before the next one.
  int next = 0;
  const auto printUpTo = [&](int end) {
    for (; next < end; ++next) {
      const QStringList lines = reportLines(textTable(), job.result().stages[size_t(next)]);
      QString text = lines.front() + u'\n';
      for (qsizetype i = 1; i < lines.size(); ++i) text += QStringLiteral("    ") + lines[i] + u'\n';
      print(text);
    }
  };
  if (!json) {
    print(T(Txt::BrokerPort).arg(settings.host, QString::number(settings.port)) + u'\n');
    QObject::connect(&job, &BrokerTestJob::stageDone, [&](const StageReport& r) { printUpTo(int(r.stage) + 1); });
  }
  QObject::connect(&job, &BrokerTestJob::finished, &loop, &QEventLoop::quit);
  job.start(settings, options);
  loop.exec();
  const BrokerTestResult& result = job.result();
  if (json) {
    print(QString::fromUtf8(QJsonDocument(toJson(settings, result)).toJson(QJsonDocument::Indented)));
  } else {
    printUpTo(kBrokerStageCount);
    print(T(result.passed() ? Txt::TheBrokerTestPassed : Txt::TheBrokerTestFailed) + u'\n');
  }
  const int code = result.passed() ? 0 : 1;
  // A name lookup that outlived the time-out still holds its thread: leave without waiting.
  if (job.leftWorkerRunning()) std::_Exit(code);
  return code;
}

}  // namespace

static Register brokerTest{"broker-test", runBrokerTestCommand, brokerTestUsage};

}  // namespace kv::cli
