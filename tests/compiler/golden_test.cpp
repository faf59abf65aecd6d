// Golden projects: hand-checked bank bytes of whole projects (tests/compiler/data/<name>/).
//
// Each <name>/bank1.hex and bank2.hex lists the image size and every 16-byte line that differs
// from the defaults (zeros in bank1; default frame records, then zeros, in bank2):
//   size 2048
//   00020: 00 00 ... 07  # comment
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include "compiler/bank_decoder.h"
#include "compiler/compile_driver.h"
#include "project_fixture.h"

using namespace kv;
using namespace kv::test;

namespace {

const QString kData = QStringLiteral(KOLVANE_SOURCE_DIR "/tests/compiler/data/");

QByteArray expectedImage(const QString& hexFile, bool dataImage) {
  QFile f(hexFile);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << hexFile.toStdString();
  QByteArray image;
  for (QByteArray line : f.readAll().split('\n')) {
    const int hash = line.indexOf('#');
    if (hash >= 0) line.truncate(hash);
    line = line.trimmed();
    if (line.isEmpty()) continue;
    if (line.startsWith("size ")) {
      image = QByteArray(line.mid(5).toInt(), '\0');
      if (dataImage) {
        FrameTables defaults;
        ImageBuffer tables(kDataImageCapacity);
        Write_Frame_Tables(defaults, tables, 0);
        image.replace(0, kFrameTablesSize, tables.data.left(kFrameTablesSize));
      }
      continue;
    }
    const int colon = line.indexOf(':');
    bool ok = false;
    const int offset = line.left(colon).toInt(&ok, 16);
    EXPECT_TRUE(ok) << line.constData();
    const QByteArray bytes = QByteArray::fromHex(line.mid(colon + 1).replace(' ', ""));
    image.replace(offset, bytes.size(), bytes);
  }
  return image;
}

// The first differing offset, for a readable failure.
QString firstDifference(const QByteArray& a, const QByteArray& b) {
  for (int i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return QStringLiteral("first difference at 0x%1").arg(i, 5, 16, QLatin1Char('0'));
  return QStringLiteral("sizes %1 and %2").arg(a.size()).arg(b.size());
}

}  // namespace

TEST(GoldenProjects, CompileToTheHandCheckedBytes) {
  for (const char* name : {"golden_full", "golden_station", "golden_short"}) {
    // Compile a copy, so that the bin folder is written outside the source tree.
    ProjectFolder p;
    QDirIterator it(kData + name + "/project", QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
      const QString src = it.next();
      writeFile(p.file(src.mid(int((kData + name + "/project/").size()))), readFile(src));
      ++files;
    }
    ASSERT_GT(files, 0) << name;
    QString error;
    ASSERT_TRUE(compileAndWriteBankFiles(p.path(), textTable(), &error)) << name << ": " << error.toStdString();
    const QByteArray b1 = readFile(p.file("bin/bank1.bin")), b2 = readFile(p.file("bin/bank2.bin"));
    const QByteArray e1 = expectedImage(kData + name + "/bank1.hex", false);
    const QByteArray e2 = expectedImage(kData + name + "/bank2.hex", true);
    EXPECT_TRUE(b1 == e1) << name << " bank1: " << firstDifference(b1, e1).toStdString();
    EXPECT_TRUE(b2 == e2) << name << " bank2: " << firstDifference(b2, e2).toStdString();
    // The decoder finds nothing wrong with what the compiler wrote.
    const BankReport r = inspectBanks(b1, &b2);
    EXPECT_TRUE(r.problems.isEmpty()) << name << ": " << r.problems.join(u'\n').toStdString();
  }
}
