// Warnings: what compiles but is very likely a mistake, worked out from the compiled project.
#include <gtest/gtest.h>

#include "compiler/project_check.h"
#include "params/param_set.h"
#include "project_fixture.h"
#include "text/texts.h"

namespace kv {
namespace {

using test::Attrs;
using test::ProjectFolder;

// The compilation must succeed for the warnings to mean anything. Only the message texts are kept,
// so the tests compare exact formatted strings.
QStringList warningsOf(const ProjectFolder& p) {
  ConfigurationCompiler c = p.compiler();
  QString error;
  EXPECT_TRUE(c.Compile_Project(&error)) << error.toStdString();
  QStringList out;
  for (const ProjectIssue& w : projectWarnings(c)) out << w.message;
  return out;
}

// Every row already carries Retained and Mnemonic, so topics() adds nothing to it.
Attrs sub(const char* topic, const char* position, const char* dimension, const char* qos = "0") {
  return {{"Topic", topic},        {"Retained", "N"},        {"QoS", qos},
          {"DataType", "String"},  {"Dimension", dimension}, {"Position", position},
          {"Template", "$VALUE$"}, {"Mnemonic", ""}};
}

TEST(ProjectWarnings, OutputArrayRangesCertificatesAndQoS) {
  ProjectFolder p;
  p.parGen(
      {{"TLS_Enable", "1"}, {"TLS_Server_Auth_Certificate", "server.pem"}, {"TLS_Client_CA_Certificate", "ca.pem"}});
  p.certificate("ca.pem", "-----BEGIN CERTIFICATE-----\nAA\n-----END CERTIFICATE-----\n");
  // Subscription numbers are one-based. "a" covers bytes 0..3 and "b" covers 2..5, so they overlap
  // at 2..3. "b" also has QoS 5, and "c" covers 1436..1443.
  p.topics({}, {sub("a", "0", "4"), sub("b", "2", "4", "5"), sub("c", "1436", "8"), sub("d", "100", "2")});
  p.send({{{"Priority", "6"}, {"DP", "0"}, {"PGN", "1"}, {"SA", "1"}, {"TP_NByte", "8"}}});
  const QStringList w = warningsOf(p);
  const QStringList want = {
      T(1174).arg(T(559), "server.pem"),  // no such file; ca.pem is one
      T(1177).arg(T(734)).arg(2).arg(5),
      T(1178).arg(T(734)).arg(3).arg(1436).arg(1443),
      T(1172).arg(T(734)).arg(1).arg(2).arg(2).arg(3),
      // the frame takes bytes 0..7; the subscriptions write 0..5
      T(1173).arg(1).arg(0).arg(7).arg(6).arg(7),
  };
  for (const QString& s : want)
    EXPECT_TRUE(w.contains(s)) << s.toStdString() << "\n in:\n" << w.join(u'\n').toStdString();
  // contains() alone would let extra warnings through; the count check makes the list exact.
  EXPECT_EQ(w.size(), want.size()) << w.join(u'\n').toStdString();
}

TEST(ProjectWarnings, APlainProjectHasNone) {
  ProjectFolder p;
  p.parGen({});
  p.receive({{{"DP", "0"}, {"PGN", "1"}, {"SA", "1"}}});  // fills bytes 0..7
  p.topics({{{"Topic", "t"},
             {"Retained", "N"},
             {"QoS", "1"},
             {"DataType", "Int"},
             {"Dimension", "8"},
             {"Position", "0"},
             {"Template", "{\"v\":$VALUE$}"},
             {"Mnemonic", "m"}}},
           {sub("s", "0", "8")});
  p.send({{{"Priority", "6"}, {"DP", "0"}, {"PGN", "1"}, {"SA", "1"}, {"TP_NByte", "8"}}});
  // The publication, the subscription and both frames all cover bytes 0..7, so nothing overlaps or
  // is left unwritten.
  EXPECT_EQ(warningsOf(p), QStringList());
}

}  // namespace
}  // namespace kv
