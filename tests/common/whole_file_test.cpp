/*
 * Tests readWholeFile. Its result converts to true on success and carries the bytes; on failure it
 * carries a Failure kind and a non-empty reason. An optional size limit applies to ordinary files
 * and to endless devices alike, and an optional callback runs after the file is opened and before
 * it is read.
 */
#include <gtest/gtest.h>

#include "common/whole_file.h"
#include "support/test_support.h"

using namespace kv;

TEST(WholeFile, ReadsOrSaysWhy) {
  test::TempDir dir;
  test::writeFile(dir.file("ten"), "0123456789");
  test::writeFile(dir.file("empty"), "");

  WholeFile f = readWholeFile(dir.file("ten"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f.bytes, "0123456789");
  f = readWholeFile(dir.file("empty"));
  ASSERT_TRUE(f);
  EXPECT_TRUE(f.bytes.isEmpty());

  f = readWholeFile(dir.file("missing"));
  EXPECT_FALSE(f);
  EXPECT_EQ(f.failure, WholeFile::Failure::CannotOpen);
  EXPECT_FALSE(f.reason.isEmpty());
}

TEST(WholeFile, LimitHoldsForFilesAndEndlessDevices) {
  test::TempDir dir;
  test::writeFile(dir.file("ten"), "0123456789");
  // The limit is inclusive: 10 bytes pass at limit 10, while limit 9 gives TooLarge and an empty
  // result.
  EXPECT_TRUE(readWholeFile(dir.file("ten"), 10));
  WholeFile f = readWholeFile(dir.file("ten"), 9);
  EXPECT_EQ(f.failure, WholeFile::Failure::TooLarge);
  EXPECT_TRUE(f.bytes.isEmpty());
  // A device has no size to look at: it is read up to one byte past the limit, never further.
  f = readWholeFile(QStringLiteral("/dev/zero"), 4096);
  EXPECT_EQ(f.failure, WholeFile::Failure::TooLarge);
}

TEST(WholeFile, TheCallersCheckRunsAfterOpeningBeforeReading) {
  test::TempDir dir;
  test::writeFile(dir.file("ten"), "0123456789");
  int calls = 0;
  // A file that cannot be opened never reaches the callback.
  readWholeFile(dir.file("missing"), -1, [&] { ++calls; });
  EXPECT_EQ(calls, 0);
  struct Refused {};
  // An exception thrown by the callback passes out of readWholeFile unchanged.
  EXPECT_THROW(readWholeFile(dir.file("ten"), -1, [] { throw Refused{}; }), Refused);
  EXPECT_TRUE(readWholeFile(dir.file("ten"), 10, [&] { ++calls; }));
  EXPECT_EQ(calls, 1);
}
