// What a project keeps of its updates: the images last sent per address and the update log.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "update/update_record.h"

namespace kv {
namespace {

TEST(UpdateRecord, KeepsTheLastImagesPerAddressAndLogsTheirChecksums) {
  test::TempDir project;
  const quint32 a = 0x0A000007, b = 0x0A000008;  // 10.0.0.7, 10.0.0.8
  QString error;
  ASSERT_TRUE(keepSentImages(project.path(), a, {{"Sim52807.sim", "fw1"}, {"bank1.bin", "p1"}}, &error))
      << error.toStdString();
  // A later configuration-only update replaces bank1 and leaves the firmware sent earlier.
  ASSERT_TRUE(keepSentImages(project.path(), a, {{"bank1.bin", "p2"}}, &error));
  ASSERT_TRUE(keepSentImages(project.path(), b, {{"bank1.bin", "p3"}}, &error));
  EXPECT_EQ(sentImagesFolder(project.path(), a), project.file("bin/sent/10.0.0.7"));
  EXPECT_EQ(test::readFile(project.file("bin/sent/10.0.0.7/Sim52807.sim")), "fw1");
  EXPECT_EQ(test::readFile(project.file("bin/sent/10.0.0.7/bank1.bin")), "p2");
  EXPECT_EQ(test::readFile(project.file("bin/sent/10.0.0.8/bank1.bin")), "p3");

  // CRC-32 check value of "123456789".
  EXPECT_EQ(imageCrc32("123456789"), 0xCBF43926u);
  const QString line = updateLogLine(a, "--all", 1, {{"bank1.bin", "123456789"}}, "failed: no answer\nat all");
  EXPECT_TRUE(line.endsWith(" 10.0.0.7 --all exit=1 bank1.bin crc32=cbf43926 | failed: no answer at all"))
      << line.toStdString();
  ASSERT_TRUE(appendUpdateLog(project.path(), line, &error));
  ASSERT_TRUE(appendUpdateLog(project.path(), line, &error));
  EXPECT_EQ(test::readFile(project.file("bin/update.log")), (line + '\n' + line + '\n').toUtf8());
}

}  // namespace
}  // namespace kv
