// A project received from someone else may hold symbolic links: none of them may lead the
// program to read a file outside the project (and send it to the converter) or to write one.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

#include "common/atomicfile.h"
#include "common/path_guard.h"
#include "compiler/compile_driver.h"
#include "params/param_set.h"
#include "project/workspace.h"
#include "support/test_support.h"
#include "tables/frame_tables.h"
#include "tables/topic_table.h"

using namespace kv;
using namespace kv::test;

namespace {

// Creates the parent folders first, because QFile::link does not create them.
void link(const QString& target, const QString& linkPath) {
  QDir().mkpath(QFileInfo(linkPath).absolutePath());
  ASSERT_TRUE(QFile::link(target, linkPath)) << linkPath.toStdString();
}

// Builds workspace/PROJECTS/P with its bin folder. A second temporary folder stands for the user's
// own files outside the workspace.
struct LinkedProject {
  TempDir outside;  // the user's own files, elsewhere
  TempDir workspace;
  QString projects, project;
  LinkedProject() {
    projects = workspace.file(QStringLiteral("PROJECTS"));
    project = projects + QStringLiteral("/P");
    QDir().mkpath(project + QStringLiteral("/bin"));
  }
  QString in(const QString& name) const { return project + u'/' + name; }
};

// The outside file's content. It is checked afterwards to prove the file was neither overwritten
// nor removed.
const QByteArray kSecret = "<Par_Gen><MQTT_Password>mine</MQTT_Password></Par_Gen>";

// Each case places one link, runs what a user would run, and names the file outside that must
// stay unread and unwritten.
struct LinkCase {
  const char* name;
  const char* link;  // inside the project
  std::function<bool(LinkedProject&, QString* error)> action;
};

// The same compile path the window uses, shared by every case that only needs the compiler to read
// or write.
bool compile(LinkedProject& s, QString* e) { return compileAndWriteBankFiles(s.project, textTable(), e); }

TEST(ProjectLinks, NothingIsReadOrWrittenThroughALinkOutOfTheProject) {
  const std::vector<LinkCase> cases = {
      {"bank file", "bin/bank1.bin", compile},
      {"bank2 file", "bin/bank2.bin", compile},
      {"bin folder", "bin", compile},
      {"table file read by the compiler", "MQTT_Set_Topic.xml", compile},
      {"parameter file read by the compiler", "ParGen.xml", compile},
      {"table file read by its window", "J1939_Rec_Frames.xml",
       [](LinkedProject& s, QString* e) {
         Table t(receiveLayout());
         // The window's reader reports through LoadReport::problem, and an empty problem means the
         // load succeeded.
         const LoadReport r = readReceiveFile(s.in(QStringLiteral("J1939_Rec_Frames.xml")), t, textTable());
         *e = r.problem;
         return r.problem.isEmpty();
       }},
      {"table file written at OK", "J1939_Send_Frames.xml",
       [](LinkedProject& s, QString* e) {
         Table t(sendLayout());
         t.setCell(1, 1, QStringLiteral("6"));
         return writeSendFile(s.in(QStringLiteral("J1939_Send_Frames.xml")), t, e);
       }},
      {"topic file written at OK", "MQTT_Set_Topic.xml",
       [](LinkedProject& s, QString* e) {
         return writeTopicFile(s.in(QStringLiteral("MQTT_Set_Topic.xml")), TopicTables{}, e);
       }},
      {"parameter file read by its window", "ParGen.xml",
       [](LinkedProject& s, QString* e) {
         ParamSet p;
         return readParGen(s.in(QStringLiteral("ParGen.xml")), p, e);
       }},
      {"parameter file written at OK", "ParGen.xml",
       [](LinkedProject& s, QString* e) { return writeParGen(s.in(QStringLiteral("ParGen.xml")), ParamSet(), e); }},
      {"certificate", "Certificates/ca.pem",
       [](LinkedProject& s, QString* e) {
         // The parameter file names ca.pem, so compiling reads Certificates/ca.pem, which is the
         // link.
         writeFile(s.in(QStringLiteral("ParGen.xml")),
                   "<Par_Gen><TLS_Client_CA_Certificate>ca.pem</TLS_Client_CA_Certificate></Par_Gen>");
         return compile(s, e);
       }},
      {"project folder", "",
       [](LinkedProject& s, QString* e) {
         // activateProject returns its error text. The project must not become active through a
         // linked folder.
         Workspace ws;
         ws.Projects_Path = s.projects;
         *e = ws.activateProject(QStringLiteral("P"));
         return ws.projectActive();
       }},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    LinkedProject s;
    const QString linkPath = s.in(QLatin1String(c.link));
    QString target = s.outside.file(QStringLiteral("target"));
    // The project folder is removed and replaced by a link to an outside folder that has a bin
    // folder.
    if (QByteArray(c.link).isEmpty()) {  // the project folder itself
      QDir(s.project).removeRecursively();
      QDir().mkpath(target + QStringLiteral("/bin"));
      target = QFileInfo(target).canonicalFilePath();
      link(target, s.project);
    } else if (QByteArray(c.link) == "bin") {
      QDir(s.in(QStringLiteral("bin"))).removeRecursively();
      QDir().mkpath(target);
      writeFile(target + QStringLiteral("/bank1.bin"), kSecret);
      target = QFileInfo(target).canonicalFilePath();
      link(target, linkPath);
    } else {
      writeFile(target, kSecret);
      target = QFileInfo(target).canonicalFilePath();
      link(target, linkPath);
    }
    QString error;
    EXPECT_FALSE(c.action(s, &error));
    // The error must name the outside target in native separators and say "is a link to".
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(target))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("is a link to"))) << error.toStdString();
    // The user's file stays as it was, and nothing was compiled from it.
    const QString outsideFile = QFileInfo(target).isDir() ? target + QStringLiteral("/bank1.bin") : target;
    // The project-folder case placed no file outside, so there is nothing to compare.
    if (QByteArray(c.link) != "") EXPECT_EQ(readFile(outsideFile), kSecret);
    const QFileInfo bank2(s.in(QStringLiteral("bin/bank2.bin")));
    // bank2.bin may remain as the planted link in the bank2 case, but it must never be a regular
    // file, which would mean compiling went ahead.
    EXPECT_FALSE(bank2.isFile() && !bank2.isSymLink()) << "compiled in spite of the link";
  }
}

TEST(ProjectLinks, TheCertificatesFolderAsALinkIsRefusedAndALinkWithinTheProjectIsUsed) {
  LinkedProject s;
  // Certificates folder pointing elsewhere.
  writeFile(s.outside.file(QStringLiteral("certs/ca.pem")), "-----BEGIN CERTIFICATE-----\nMINE\n");
  // The Certificates folder itself points outside the project. The refusal names that folder, not
  // the file inside it.
  link(s.outside.file(QStringLiteral("certs")), s.in(QStringLiteral("Certificates")));
  writeFile(s.in(QStringLiteral("ParGen.xml")),
            "<Par_Gen><TLS_Client_CA_Certificate>ca.pem</TLS_Client_CA_Certificate></Par_Gen>");
  QString error;
  EXPECT_FALSE(compileAndWriteBankFiles(s.project, textTable(), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("Certificates is a link to"))) << error.toStdString();

  // A link that stays inside the project is an ordinary file.
  QFile::remove(s.in(QStringLiteral("Certificates")));
  writeFile(s.in(QStringLiteral("keys/ca.pem")), "-----BEGIN CERTIFICATE-----\nOURS\n");
  // This link stays inside the project, so compiling follows it and puts the certificate text into
  // bank2.
  link(s.in(QStringLiteral("keys")), s.in(QStringLiteral("Certificates")));
  EXPECT_TRUE(compileAndWriteBankFiles(s.project, textTable(), &error)) << error.toStdString();
  EXPECT_TRUE(readFile(s.in(QStringLiteral("bin/bank2.bin"))).contains("OURS"));
}

TEST(ProjectLinks, AWriteReplacesALinkInsteadOfWritingThroughIt) {
  // A link inside the folder to another file of the folder: writing replaces the link itself.
  TempDir d;
  writeFile(d.file(QStringLiteral("other.xml")), "other");
  link(d.file(QStringLiteral("other.xml")), d.file(QStringLiteral("f.xml")));
  // Writing through f.xml replaces the link with a regular file and leaves other.xml untouched.
  ASSERT_TRUE(writeFileAtomic(d.file(QStringLiteral("f.xml")), "new"));
  EXPECT_FALSE(QFileInfo(d.file(QStringLiteral("f.xml"))).isSymLink());
  EXPECT_EQ(readFile(d.file(QStringLiteral("f.xml"))), "new");
  EXPECT_EQ(readFile(d.file(QStringLiteral("other.xml"))), "other");
}

TEST(ProjectLinks, FindsTheLinkAnywhereOnThePath) {
  TempDir root, elsewhere;
  QDir().mkpath(root.file(QStringLiteral("a/b")));
  link(elsewhere.path(), root.file(QStringLiteral("a/b/out")));
  // A dangling link counts as leading outside, since its target cannot be shown to be inside.
  link(QStringLiteral("/nonexistent/place"), root.file(QStringLiteral("dangling")));
  // back points to a, inside root. Paths through it stay inside, but for back/b/out the link is
  // reported as written, not as a/b/out.
  link(root.file(QStringLiteral("a")), root.file(QStringLiteral("back")));
  struct {
    const char* path;
    const char* link;  // empty: stays inside
  } cases[] = {
      {"a/b/c.xml", ""},
      {"back/b/c.xml", ""},
      {"a/b/out", "a/b/out"},
      {"a/b/out/new/deeper.bin", "a/b/out"},
      {"back/b/out/x", "back/b/out"},
      {"dangling", "dangling"},
      {"a/../../x", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto found = findLinkOutside(root.path() + u'/' + QLatin1String(c.path), root.path());
    // *c.link != 0 tests for a non-empty expected link, that is, a path that must be reported.
    ASSERT_EQ(found.has_value(), *c.link != 0);
    // The reported link is the cleaned path under root, as the path was spelled, not the resolved
    // target.
    if (found && QByteArray(c.link) != "x")
      EXPECT_EQ(found->link, QDir::cleanPath(root.path() + u'/' + QLatin1String(c.link)));
  }
}

}  // namespace
