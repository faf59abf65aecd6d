/*
 * Bodies of the shared test helpers: a checked temporary folder and whole-file reads and writes.
 */
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace kv::test {

TempDir::TempDir() { EXPECT_TRUE(dir_.isValid()); }

QByteArray readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void writeFile(const QString& path, const QByteArray& data) {
  // Parent folders are made first, so a test can write to a nested path.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(data);
}

}  // namespace kv::test
