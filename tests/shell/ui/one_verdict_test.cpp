// One verdict on a project: the window that edits a file, `check` and the compiler agree on what
// they refuse, and whatever the windows let pass compiles.
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "compiler/compiler.h"
#include "compiler/project_check.h"
#include "params/param_set.h"
#include "params/ui/pargen_window.h"
#include "text/texts.h"
#include "project/workspace.h"
#include "support/test_support.h"
#include "tables/layouts.h"
#include "tables/ui/receive_window.h"
#include "tables/ui/send_window.h"
#include "tables/ui/table_grid.h"
#include "tables/ui/topic_window.h"

namespace kv {
namespace {

// Returns `row` concatenated `n` times; an `n` of zero or less gives an empty array.
QByteArray repeat(int n, const QByteArray& row) {
  QByteArray out;
  for (int i = 0; i < n; ++i) out += row;
  return out;
}

// Complete rows with every attribute the readers need. `kPubRow` goes in the publish table and
// `kSubRow` in the subscribe table.
const QByteArray kPubRow =
    R"(<row Topic="t" Retained="N" QoS="0" DataType="Int" Dimension="1" Position="0" Mnemonic=""/>)";
const QByteArray kSubRow =
    R"(<row Topic="s" Retained="N" QoS="0" DataType="Int" Dimension="1" Position="0" Mnemonic=""/>)";
// Wraps one publish fragment and one subscribe fragment in the root and both table elements, so
// each case changes only the part it breaks.
QByteArray topicFile(const QByteArray& pub, const QByteArray& sub = kSubRow) {
  return "<MQTT_Set_Topic><MQTT_Publish>" + pub + "</MQTT_Publish><MQTT_Subscribe>" + sub +
         "</MQTT_Subscribe></MQTT_Set_Topic>";
}
const QByteArray kRxRow = R"(<row DP="0" PGN="1" SA="1"/>)";
// The send row differs from the receive row only by its Priority attribute.
const QByteArray kTxRow = R"(<row Priority="6" DP="0" PGN="1" SA="1"/>)";

// One broken project file. `what` names the case in the trace, `kind` picks the file that gets
// `bytes`, and `reason` is the text that the compiler's message and the window's message must both
// contain.
struct BrokenFile {
  const char* what;
  ProjectFileKind kind;
  QByteArray bytes;
  const char* reason;  // every reader names it
};

// The cases run from bytes the XML parser rejects, through a declared encoding it does not know,
// to well-formed files whose tables or rows are missing something. They end with tables that are
// too long, where the message gives the actual count: 1100, 513 (one past 512) and 600.
const BrokenFile kBroken[] = {
    {"repeated attribute", ProjectFileKind::Topics,
     topicFile(R"(<row Topic="a" Topic="b" Retained="N" QoS="0" Mnemonic=""/>)"), "is not a valid XML file"},
    {"undeclared entity", ProjectFileKind::Topics,
     topicFile(R"(<row Topic="a&nbsp;" Retained="N" QoS="0" Mnemonic=""/>)"), "is not a valid XML file"},
    {"forbidden character reference", ProjectFileKind::Topics,
     topicFile(R"(<row Topic="a&#1;" Retained="N" QoS="0" Mnemonic=""/>)"), "is not a valid XML file"},
    {"raw control character", ProjectFileKind::ReceiveFrames,
     "<Receive_J1939><row DP=\"0\" PGN=\"1\" SA=\"1\" Mnemonic=\"a\x02\"/></Receive_J1939>", "is not a valid XML file"},
    {"bytes that are not UTF-8", ProjectFileKind::SendFrames,
     "<Transmit_J1939><row Priority=\"6\" DP=\"0\" PGN=\"1\" SA=\"1\" Mnemonic=\"\xE9\"/></Transmit_J1939>",
     "is not a valid XML file"},
    {"second root", ProjectFileKind::ReceiveFrames, "<Receive_J1939/><Receive_J1939/>", "is not a valid XML file"},
    {"text after the root", ProjectFileKind::SendFrames, "<Transmit_J1939/>junk", "is not a valid XML file"},
    {"CDATA end in text", ProjectFileKind::ParGen, "<Par_Gen><MQTT_Server_URL>]]></MQTT_Server_URL></Par_Gen>",
     "is not a valid XML file"},
    {"unclosed element", ProjectFileKind::ParGen, "<Par_Gen><MQTT_Server_URL>x</MQTT_Server_URL>",
     "is not a valid XML file"},
    {"empty file", ProjectFileKind::Topics, "", "is not a valid XML file"},
    {"unknown declared encoding", ProjectFileKind::ParGen,
     "<?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?><Par_Gen><NTP_Poll_Time>1</NTP_Poll_Time></Par_Gen>",
     "x-no-such-encoding"},
    {"table element missing", ProjectFileKind::Topics, "<MQTT_Set_Topic><MQTT_Publish/></MQTT_Set_Topic>",
     "has no MQTT_Subscribe element"},
    {"publish row without Mnemonic", ProjectFileKind::Topics, topicFile(R"(<row Topic="a" Retained="N" QoS="0"/>)"),
     "row 1 of MQTT_Publish has no Mnemonic attribute"},
    {"subscribe row without Retained", ProjectFileKind::Topics,
     topicFile(kPubRow, R"(<row Topic="s" QoS="0" Mnemonic=""/>)"),
     "row 1 of MQTT_Subscribe has no Retained attribute"},
    {"topic table over 1024 rows", ProjectFileKind::Topics, topicFile(repeat(1100, kPubRow)), "holds 1100 rows"},
    {"receive table over 512 rows", ProjectFileKind::ReceiveFrames,
     "<Receive_J1939>" + repeat(513, kRxRow) + "</Receive_J1939>", "holds 513 rows"},
    {"send table over 512 rows", ProjectFileKind::SendFrames,
     "<Transmit_J1939>" + repeat(600, kTxRow) + "</Transmit_J1939>", "holds 600 rows"},
};

// SetUp creates an empty project folder named Demo, points the workspace at it and derives the
// file paths from it.
class OneVerdict : public ::testing::Test {
 protected:
  void SetUp() override {
    project = dir.file(QStringLiteral("Demo"));
    QDir().mkpath(project);
    workspace_.Project_Name = QStringLiteral("Demo");
    workspace_.Project_Path = project;
    workspace_.Set_Files();
  }

  // `files` gives every project file in the folder, `path` picks one of them by kind, and `put`
  // overwrites that file with the given bytes.
  ProjectFiles files() const { return ProjectFiles::inFolder(project); }
  QString path(ProjectFileKind kind) const { return pathOf(files(), kind); }
  void put(ProjectFileKind kind, const QByteArray& bytes) const { test::writeFile(path(kind), bytes); }

  // What the window that edits the file says when it opens it.
  QString windowSays(ProjectFileKind kind) {
    // The list is emptied first, so only what this window says is returned.
    msgs.messages.clear();
    // The parameter window reports through the message list, while the table windows keep their
    // load problem and return it from `loadProblem`.
    if (kind == ProjectFileKind::ParGen) {
      TFParGen w(workspace_, textTable(), msgs.messages);
      w.show();
      QCoreApplication::processEvents();
      return msgs.messages.texts().join(u'\n');
    }
    TFMQTT_Set_Topic topics(workspace_, textTable(), msgs.messages);
    TFReceiveJ1939 receive(workspace_, textTable(), msgs.messages);
    TFTransmitJ1939 send(workspace_, textTable(), msgs.messages);
    // Any kind other than Topics or ReceiveFrames is treated as the send table.
    TableWindow* w = kind == ProjectFileKind::Topics          ? static_cast<TableWindow*>(&topics)
                     : kind == ProjectFileKind::ReceiveFrames ? static_cast<TableWindow*>(&receive)
                                                              : static_cast<TableWindow*>(&send);
    w->show();
    QCoreApplication::processEvents();
    // All three windows live until the function returns, so `w` stays valid while it is shown and
    // asked.
    return w->loadProblem();
  }

  test::TempDir dir;
  test::ScopedMessages msgs;
  QString project;
  Workspace workspace_;  // the test's own workspace
};

TEST_F(OneVerdict, BrokenFilesAreRefusedAlikeByTheWindowCheckAndTheCompiler) {
  // Each case starts from a project that has only a valid ParGen plus the case's file. The earlier
  // case's files are removed first, and for a ParGen case `put` overwrites the valid one.
  for (const BrokenFile& b : kBroken) {
    SCOPED_TRACE(b.what);
    for (ProjectFileKind k : {ProjectFileKind::ParGen, ProjectFileKind::Topics, ProjectFileKind::ReceiveFrames,
                              ProjectFileKind::SendFrames})
      QFile::remove(path(k));
    put(ProjectFileKind::ParGen, "<Par_Gen><NTP_Poll_Time>60</NTP_Poll_Time></Par_Gen>");
    put(b.kind, b.bytes);

    ConfigurationCompiler c(files(), textTable());
    QString compilerSays;
    ASSERT_FALSE(c.Compile_Project(&compilerSays));
    EXPECT_TRUE(compilerSays.contains(QLatin1String(b.reason))) << compilerSays.toStdString();
    // `failedFile` must name the same file the case broke.
    EXPECT_EQ(c.failedFile, b.kind);

    // check reports the compiler's refusal in the same words, under the same file.
    const ProjectReport report = checkProject(files(), textTable());
    // The check must list an error under the same file whose text equals the compiler's message
    // exactly, not just one that contains the reason.
    const bool same = std::any_of(report.errors.begin(), report.errors.end(),
                                  [&](const ProjectIssue& i) { return i.file == b.kind && i.message == compilerSays; });
    EXPECT_TRUE(same) << compilerSays.toStdString();

    const QString window = windowSays(b.kind);
    // The window only has to contain the reason, since the wording around it may differ.
    EXPECT_TRUE(window.contains(QLatin1String(b.reason))) << window.toStdString();
  }
}

// What the topic window lets pass at OK compiles; what the compiler would refuse, the window
// refuses, naming the row and column, and writes nothing.
TEST_F(OneVerdict, TheTopicWindowRefusesWhatTheCompilerWouldRefuse) {
  TFMQTT_Set_Topic w(workspace_, textTable(), msgs.messages);
  // No Topics file exists at this point, so each refused OK below can be checked by the file still
  // being absent.
  put(ProjectFileKind::ParGen, "<Par_Gen><NTP_Poll_Time>60</NTP_Poll_Time></Par_Gen>");
  w.show();
  QCoreApplication::processEvents();
  auto set = [&](int row, int column, const QString& text) {
    w.ACG_Pub->tableModel()->setData(w.ACG_Pub->tableModel()->index(row - 1, column), text, Qt::EditRole);
  };
  set(1, pub::Topic, QStringLiteral("t"));
  set(1, pub::DataType, QStringLiteral("Int"));
  set(1, pub::Dimension, QStringLiteral("1"));
  set(1, pub::Position, QStringLiteral("0"));
  set(1, pub::Mnemonic, QStringLiteral("m"));

  // A new row starts with an empty QoS.
  msgs.messages.clear();
  w.Btn_OK->click();
  // The message is T(751), the row number "1" and T(1160) run together, and the grid's cursor
  // moves to the offending QoS cell.
  EXPECT_EQ(msgs.messages.last(), T(751) + u'1' + T(1160));
  EXPECT_EQ(w.ACG_Pub->currentColumn(), pub::QoS);
  EXPECT_FALSE(QFile::exists(path(ProjectFileKind::Topics)));

  set(1, pub::QoS, QStringLiteral("0"));
  set(1, pub::Mnemonic, QStringLiteral("bell\a"));
  w.Btn_OK->click();
  EXPECT_TRUE(msgs.messages.last().contains(u"control character (code 7)")) << msgs.messages.last().toStdString();
  EXPECT_EQ(w.ACG_Pub->currentColumn(), pub::Mnemonic);
  EXPECT_FALSE(QFile::exists(path(ProjectFileKind::Topics)));

  // Templates too long for the converter's MQTT area: the figure shows it, OK refuses with both
  // figures.
  set(1, pub::Mnemonic, QStringLiteral("m"));
  // Each template is "$VALUE$" followed by 600 'x', 607 characters in all, written into 1024 rows.
  const QString longTemplate = QStringLiteral("$VALUE$") + QString(600, u'x');
  for (int r = 1; r <= 1024; ++r) {
    set(r, pub::Topic, QStringLiteral("t%1").arg(r));
    set(r, pub::QoS, QStringLiteral("0"));
    set(r, pub::DataType, QStringLiteral("Int"));
    set(r, pub::Dimension, QStringLiteral("1"));
    set(r, pub::Position, QStringLiteral("0"));
    set(r, pub::Template, longTemplate);
  }
  // The label groups the figure's digits with a no-break space (U+00A0), while the OK message
  // gives the figure without grouping.
  w.updateAreaUsage();
  EXPECT_TRUE(w.L_MQTT_Area->text().startsWith(u"MQTT area: ")) << w.L_MQTT_Area->text().toStdString();
  EXPECT_TRUE(w.L_MQTT_Area->text().endsWith(QStringLiteral("491\u00A0520 bytes")))
      << w.L_MQTT_Area->text().toStdString();
  msgs.messages.clear();
  w.Btn_OK->click();
  // Exactly one message appears: the refusal. No warning question follows it.
  ASSERT_EQ(msgs.messages.shown.size(), 1);
  EXPECT_TRUE(msgs.messages.last().contains(u"but the converter has room for 491520 bytes"))
      << msgs.messages.last().toStdString();
  EXPECT_FALSE(QFile::exists(path(ProjectFileKind::Topics)));

  // Short again: it saves, and the project compiles.
  for (int r = 1; r <= 1024; ++r) set(r, pub::Template, QStringLiteral("$VALUE$"));
  msgs.messages.answers = {true};  // the warnings (the same position read by every row, no receive frame)
  w.Btn_OK->click();
  // A hidden window means the OK passed and the file was written; the compile of the whole project
  // must then succeed.
  EXPECT_FALSE(w.isVisible());
  QString error;
  ConfigurationCompiler c(files(), textTable());
  EXPECT_TRUE(c.Compile_Project(&error)) << error.toStdString();
}

// Warnings: shown at OK, the user may save anyway or go back; check lists the same sentences.
TEST_F(OneVerdict, WarningsAreAskedAboutAtOkAndListedByCheck) {
  put(ProjectFileKind::ParGen, "<Par_Gen><NTP_Poll_Time>60</NTP_Poll_Time></Par_Gen>");
  put(ProjectFileKind::ReceiveFrames, "<Receive_J1939>" + kRxRow + "</Receive_J1939>");  // fills bytes 0..7
  TFMQTT_Set_Topic w(workspace_, textTable(), msgs.messages);
  w.show();
  QCoreApplication::processEvents();
  auto set = [&](TableGrid* g, int row, int column, const char* text) {
    g->tableModel()->setData(g->tableModel()->index(row - 1, column), QString::fromUtf8(text), Qt::EditRole);
  };
  // Both rows publish the same topic with a dimension of 4, which gives the shared-topic warning.
  // Row 2 also reads past the frames' bytes and uses a $UNIT$ placeholder, each of which gives a
  // further warning.
  for (int r = 1; r <= 2; ++r) {
    set(w.ACG_Pub, r, pub::Topic, "same/topic");
    set(w.ACG_Pub, r, pub::QoS, "0");
    set(w.ACG_Pub, r, pub::DataType, "Int");
    set(w.ACG_Pub, r, pub::Dimension, "4");
    set(w.ACG_Pub, r, pub::Mnemonic, "m");
  }
  set(w.ACG_Pub, 1, pub::Position, "0");
  set(w.ACG_Pub, 2, pub::Position, "6");  // reads 6..9, the frames fill 0..7
  set(w.ACG_Pub, 2, pub::Template, "{\"v\":$VALUE$,\"u\":$UNIT$}");

  // False answers the warning question with "go back": exactly one question is asked, the window
  // stays open and nothing is written.
  msgs.messages.answers = {false};
  w.Btn_OK->click();
  ASSERT_EQ(msgs.messages.shown.size(), 1);
  const QString asked = msgs.messages.last();
  // The expected sentences come from the same text entries and arguments the window uses: T(733)
  // as the table name, row 2 with the range 6..9 and 8, row 2 with the placeholder name "UNIT",
  // and row 2 with row 1 and the shared topic.
  const QStringList want = {T(1171).arg(T(733)).arg(2).arg(6).arg(9).arg(8), T(1175).arg(T(733)).arg(2).arg("UNIT"),
                            T(1176).arg(T(733)).arg(2).arg(1).arg("same/topic")};
  // The question holds all the sentences in one text, so each is searched for as a substring.
  for (const QString& sentence : want) EXPECT_TRUE(asked.contains(sentence)) << asked.toStdString();
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(QFile::exists(path(ProjectFileKind::Topics)));

  msgs.messages.answers = {true};
  // True saves anyway. The check then finds no errors and lists each sentence as its own warning,
  // matched exactly.
  w.Btn_OK->click();
  EXPECT_FALSE(w.isVisible());
  const ProjectReport report = checkProject(files(), textTable());
  EXPECT_TRUE(report.errors.empty());
  QStringList listed;
  for (const ProjectIssue& i : report.warnings) listed << i.message;
  for (const QString& sentence : want) EXPECT_TRUE(listed.contains(sentence)) << listed.join(u'\n').toStdString();
}

}  // namespace
}  // namespace kv
