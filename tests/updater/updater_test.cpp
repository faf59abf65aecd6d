// The device updater on its own: a job it must refuse before sending anything, and converters
// that never answer, answer wrongly or stop half-way. Every run ends with a non-zero exit code
// and a line saying what failed.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include "common/xml.h"
#include "sim_process.h"
#include "update/update_job.h"

namespace kv {
namespace {

using test::SimProcess;

// Each test gets a fresh temporary workspace holding a firmware image, two bank images and a copy
// of the updater, with the job written beside the updater.
class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = ws_.path() + QStringLiteral("/PROJECTS/Plant");
    // The sizes matter: CompletesWithAThirdOfThePacketsLost dumps 40000 bytes at 0x8000 and 33000
    // bytes at 0x80000 and compares them with these files. The seeds differ, so the images differ
    // and a mix-up between them would show.
    test::writeFile(ws_.file(QStringLiteral("MASTER/Sim52807.sim")), test::imageBytes(40000, 1));
    test::writeFile(project_ + QStringLiteral("/bin/bank1.bin"), test::imageBytes(2048, 2));
    test::writeFile(project_ + QStringLiteral("/bin/bank2.bin"), test::imageBytes(33000, 3));
    // The updater goes into the workspace root, where run() starts it and where writeJob puts the
    // job it reads.
    test::installUpdater(ws_.path());
  }

  // The job the configurator writes for `octets`, changed by `edit`.
  void writeJob(const QStringList& octets, const std::function<void(pugi::xml_node root)>& edit = {}) {
    // The job is generated as the configurator would write it, then parsed so that edit can change
    // the tree before it is written back.
    const QByteArray xml = updateJobXml({octets, FirmwareAndConfiguration, true, ws_.path(), project_});
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size())));
    // edit receives the root element, so each case finds its target with child() from there.
    if (edit) edit(doc.document_element());
    test::writeFile(ws_.file(QStringLiteral("Ethernet_Update.xml")), xml::serialize(doc));
  }

  // ended stays false when run() had to kill the updater after its 60 s wait.
  struct Run {
    bool ended = false;
    int exitCode = -1;
    QString output;
  };
  Run run() {
    QProcess p;
    // Merged channels put standard output and standard error into the one text that the tests
    // search.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(ws_.file(QStringLiteral("Ethernet_Update")), {});
    Run r;
    // The updater ends on its own in bounded time; this limit only catches a hang.
    r.ended = p.waitForFinished(60000);
    // After a kill, the process is still waited for so that it is reaped before its exit code and
    // output are read.
    if (!r.ended) p.kill(), p.waitForFinished(2000);
    r.exitCode = p.exitCode();
    r.output = QString::fromUtf8(p.readAll());
    return r;
  }

  test::TempDir ws_;
  QString project_;
};

// n counts from 1: for n = 1 the loop body never runs and the first Operation is returned; for n =
// 3 it steps to the next sibling twice. Past the last Operation the node is empty, and pugixml
// calls on it change nothing.
pugi::xml_node operation(pugi::xml_node root, int n) {
  pugi::xml_node op = root.child("Operations").child("Operation");
  while (--n > 0) op = op.next_sibling("Operation");
  return op;
}
// Replaces the element's text, creating the text node if the element has none.
void setText(pugi::xml_node e, const char* text) { e.text().set(text); }

TEST_F(Updater, RefusesAFaultyJobBeforeSendingAnything) {
  SimProcess sim;
  // The simulator logs verbosely, so the check at the end can tell whether any request reached it.
  ASSERT_TRUE(sim.start({"--address", "127.77.0.1", "--verbose"}));
  const QStringList octets = {"127", "77", "0", "1"};
  // Each case changes a correct job in one place. Removing the first Protection leaves 2 of the
  // three, and "20O7" holds a letter O, so it is not a number.
  const struct {
    const char* name;
    std::function<void(pugi::xml_node)> edit;
    const char* says;
  } cases[] = {
      {"element missing", [](pugi::xml_node r) { r.remove_child("Boot_Port"); }, "the element Boot_Port is missing"},
      {"element of the last operation missing", [](pugi::xml_node r) { operation(r, 3).remove_child("Ope_WID_Data"); },
       "Operation 3: the element Ope_WID_Data is missing"},
      {"address not valid", [](pugi::xml_node r) { setText(r.child("IP_Address_Dev"), "127.77.0"); },
       "IP_Address_Dev is not a valid IPv4 address"},
      {"port out of range", [](pugi::xml_node r) { setText(r.child("Boot_Port"), "70000"); },
       "Boot_Port must be between 1 and 65535"},
      {"operation port not a number", [](pugi::xml_node r) { setText(operation(r, 2).child("Ope_Port_Sec"), "20O7"); },
       "Operation 2: Ope_Port_Sec is not a number"},
      {"two protection values", [](pugi::xml_node r) { r.child("Protections").remove_child("Protection"); },
       "must hold three Protection elements, not 2"},
      {"no operation",
       [](pugi::xml_node r) {
         // Removing and then appending leaves an empty Operations element, so this case tests zero
         // operations rather than a missing element.
         r.remove_child("Operations");
         r.append_child("Operations");
       },
       "Operations holds no Operation"},
      {"other version", [](pugi::xml_node r) { setText(r.child("Version"), "999"); }, "Version is \"999\""},
      {"image outside its bank",
       [](pugi::xml_node r) { setText(operation(r, 1).child("Ope_Start_Address"), "0x7F000"); },
       "do not fit in bank 1"},
      {"bank 1 image at a bank 2 address",
       [](pugi::xml_node r) { setText(operation(r, 2).child("Ope_Bank_Type"), "1"); },
       "Operation 2: Ope_FileName names"},
      {"flag not 0 or 1", [](pugi::xml_node r) { setText(operation(r, 1).child("Ope_Read_Back"), "yes"); },
       "Operation 1: Ope_Read_Back is not a number"},
  };
  // Every case writes a new job from the generated one, so edits never pile up from case to case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeJob(octets, c.edit);
    const Run r = run();
    ASSERT_TRUE(r.ended);
    // Exit code 2 marks a job refused before sending; converter faults end with 1, as in the next
    // test.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.output.contains(QStringLiteral("FAILED: "))) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QString::fromUtf8(c.says))) << r.output.toStdString();
  }

  // This trace stays in force until the end of the test.
  SCOPED_TRACE("files");
  {
    // The file breaks off inside an element, so it cannot be parsed at all.
    test::writeFile(ws_.file(QStringLiteral("Ethernet_Update.xml")), "<Ethernet_Update><Version>1000</Vers");
    const Run r = run();
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.output.contains(QStringLiteral("is not a valid XML file"))) << r.output.toStdString();
  }
  {
    // The last image is missing: not even the first is sent.
    writeJob(octets);
    // The image of operation 3 is gone while those of operations 1 and 2 are present; the expected
    // message names operation 3, so every image is checked before any is sent.
    QFile::remove(project_ + QStringLiteral("/bin/bank2.bin"));
    const Run r = run();
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.output.contains(QStringLiteral("Operation 3: Ope_FileName names %1, which cannot be read")
                                      .arg(QDir::toNativeSeparators(project_ + QStringLiteral("/bin/bank2.bin")))))
        << r.output.toStdString();
  }
  {
    // A folder or a device is no image (reading a device might never end).
    const QString device = QFile::exists(QStringLiteral("/dev/zero")) ? QStringLiteral("/dev/zero") : ws_.path();
    // Where /dev/zero does not exist, the folder case simply runs twice.
    for (const QString& notAFile : {ws_.path(), device}) {
      writeJob(octets, [&](pugi::xml_node r) {
        setText(operation(r, 2).child("Ope_FileName"), QDir::toNativeSeparators(notAFile).toUtf8().constData());
      });
      const Run r = run();
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_TRUE(
          r.output.contains(QStringLiteral("Operation 2: Ope_FileName names %1, which cannot be read: it is not a file")
                                .arg(QDir::toNativeSeparators(notAFile))))
          << r.output.toStdString();
    }
  }
  {
    // With no job file at all, the updater stops on the read itself.
    QFile::remove(ws_.file(QStringLiteral("Ethernet_Update.xml")));
    const Run r = run();
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.output.contains(QStringLiteral("Cannot read"))) << r.output.toStdString();
  }
  // The simulator saw no request at all.
  const QByteArray simOutput = sim.stop();
  // The test takes the absence of these words in the simulator's verbose log as proof that no
  // request reached it.
  EXPECT_FALSE(simOutput.contains("answer") || simOutput.contains("ignore")) << simOutput.toStdString();
}

// Each case has its own loopback address. The first starts no simulator, so the updater waits in
// vain on boot port 2008.
TEST_F(Updater, ConverterFaultsEndTheRunWithTheReason) {
  const struct {
    const char* name;
    const char* address;  // the simulator listens here unless `simArgs` is empty
    QStringList simArgs;
    const char* says;
  } cases[] = {
      {"nothing at the address", "127.77.1.1", {}, "did not answer on its boot port 2008"},
      {"wrong protection values",
       "127.77.1.2",
       {"--protections", "0x111,0x222,0x333"},
       "Operation 1: the converter at 127.77.1.2 port 2008 refused UNLOCK at 0x07800: the protection values are wrong"},
      {"wrong data read back",
       "127.77.1.3",
       {"--corrupt-reads"},
       "Operation 1: read back: the converter's memory differs from Sim52807.sim at 0x08000"},
      {"stops half-way", "127.77.1.4", {"--stop-after", "20"}, "did not answer WRITE at 0x0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop, the simulator is stopped by its destructor before the next case
    // starts.
    SimProcess sim;
    if (!c.simArgs.isEmpty()) {
      ASSERT_TRUE(sim.start(QStringList{"--address", c.address} + c.simArgs));
    }
    writeJob(QString::fromLatin1(c.address).split(QLatin1Char('.')));
    const Run r = run();
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 1);
    // Taking the last line after trimming requires the reason to be the final thing the updater
    // prints.
    const QString last = r.output.trimmed().section(QLatin1Char('\n'), -1);
    EXPECT_TRUE(last.startsWith(QStringLiteral("FAILED: "))) << r.output.toStdString();
    EXPECT_TRUE(last.contains(QString::fromUtf8(c.says))) << r.output.toStdString();
  }
}

// Nine runs side by side, each against its own converter losing 30 % of the datagrams each way
// (fixed seeds): every one completes, and the converter holds every image.
TEST_F(Updater, CompletesWithAThirdOfThePacketsLost) {
  constexpr int kRuns = 9;
  struct Lane {
    test::TempDir folder;
    SimProcess sim;
    QProcess updater;
  };
  // Lanes are held by pointer because QProcess cannot be copied or moved, so a Lane could not be
  // moved when the vector grows.
  std::vector<std::unique_ptr<Lane>> lanes;
  const QByteArray firmware = test::readFile(ws_.file(QStringLiteral("MASTER/Sim52807.sim")));
  // All nine updaters are started before any is waited for, so the runs overlap.
  for (int i = 0; i < kRuns; ++i) {
    auto lane = std::make_unique<Lane>();
    const QString address = QStringLiteral("127.77.3.%1").arg(i + 1);
    // Each dump argument is address:size:file, written when the simulator stops; the sizes match
    // the firmware image and bank2.bin. Seeds 100 to 108 make each lane's losses the same on every
    // run.
    ASSERT_TRUE(lane->sim.start({"--address", address, "--drop", "0.3", "--seed", QString::number(100 + i), "--dump",
                                 "0x8000:40000:" + lane->folder.file(QStringLiteral("firmware.out")), "--dump",
                                 "0x80000:33000:" + lane->folder.file(QStringLiteral("bank2.out"))}));
    test::installUpdater(lane->folder.path());
    const QByteArray xml =
        updateJobXml({address.split(QLatin1Char('.')), FirmwareAndConfiguration, false, ws_.path(), project_});
    test::writeFile(lane->folder.file(QStringLiteral("Ethernet_Update.xml")), xml);
    lane->updater.setProcessChannelMode(QProcess::MergedChannels);
    lane->updater.start(lane->folder.file(QStringLiteral("Ethernet_Update")), {});
    lanes.push_back(std::move(lane));
  }
  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE(testing::Message() << "seed " << 100 + i);
    Lane& l = *lanes[size_t(i)];
    // The updater keeps its own time limit (140 s); this one only catches a hang.
    ASSERT_TRUE(l.updater.waitForFinished(160000));
    const QString output = QString::fromUtf8(l.updater.readAll());
    EXPECT_EQ(l.updater.exitCode(), 0) << output.toStdString();
    // The simulator writes its dumps when stopped, so it must stop before they are read.
    l.sim.stop();
    EXPECT_EQ(test::readFile(l.folder.file(QStringLiteral("firmware.out"))), firmware);
    EXPECT_EQ(test::readFile(l.folder.file(QStringLiteral("bank2.out"))),
              test::readFile(project_ + QStringLiteral("/bin/bank2.bin")));
  }
}

// The converter's identification is shown as one line of plain text, whatever it holds.
TEST_F(Updater, ShowsTheConvertersTextAsOnePlainLine) {
  SimProcess sim;
  // The text mixes markup, CR and LF, an escape sequence and 100 extra characters, to check that
  // all of them are flattened or cut.
  const QString hello = QStringLiteral("<h1>Big</h1>\nUpdate complete\r\n<img src=\"http://127.0.0.1/x\">\x1b[2J") +
                        QString(100, QLatin1Char('z'));
  ASSERT_TRUE(sim.start({"--address", "127.77.4.1", "--hello", hello}));
  writeJob({"127", "77", "4", "1"});
  const Run r = run();
  ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
  const QStringList lines = r.output.trimmed().split(QLatin1Char('\n'));
  const auto boot = std::find_if(lines.begin(), lines.end(),
                                 [](const QString& l) { return l.startsWith(QStringLiteral("Boot loader: ")); });
  ASSERT_NE(boot, lines.end());
  // "Boot loader: " is 13 characters, so mid(13) leaves only the converter's text.
  const QString shown = boot->mid(13);
  // With the 100 extra z's the raw text is far longer, so this proves it is cut.
  EXPECT_LE(shown.size(), 64);
  // Both the LF and the CR LF pair are expected as single spaces, which keeps the text on one
  // line.
  EXPECT_TRUE(shown.startsWith(QStringLiteral("<h1>Big</h1> Update complete <img"))) << shown.toStdString();
  // The escape character is not printable, so it must have been removed or replaced.
  for (QChar ch : shown) EXPECT_TRUE(ch.isPrint()) << int(ch.unicode());
  // Only the last line says the update is complete.
  for (int i = 0; i + 1 < lines.size(); ++i) EXPECT_FALSE(lines[i].startsWith(QStringLiteral("Update complete"))) << i;
  // The converter's text contains "Update complete", but only on the boot loader line, so it
  // cannot pass for the final verdict.
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Update complete")));
}

}  // namespace
}  // namespace kv
