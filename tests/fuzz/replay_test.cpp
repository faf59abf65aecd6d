// Every seed of the fuzzing corpora and every input that once found a fault, run through the same
// entry points as the fuzzing harnesses (fuzz/targets.cpp), without the fuzzing engine: a fault
// that was fixed stays fixed in every build.
#include <stdexcept>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include "targets.h"

namespace {

class Replay : public ::testing::TestWithParam<std::string> {};

TEST_P(Replay, EveryCorpusFileAndFinding) {
  static const bool ready = [] {
    kv::fuzz::initialize();
    kv::fuzz::setFailureHandler([](const std::string& what) { throw std::runtime_error(what); });
    return true;
  }();
  (void)ready;
  const kv::fuzz::Target* target = kv::fuzz::findTarget(GetParam());
  ASSERT_NE(target, nullptr);
  int files = 0;
  for (const char* folder : {"corpus", "findings"}) {
    const QString dir = QStringLiteral(KOLVANE_SOURCE_DIR "/fuzz/%1/%2")
                            .arg(QLatin1String(folder))
                            .arg(QString::fromStdString(GetParam()));
    QDirIterator it(dir, QDir::Files);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
      const QByteArray data = f.readAll();
      ++files;
      try {
        target->run(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
      } catch (const std::exception& e) {
        ADD_FAILURE() << path.toStdString() << ": " << e.what();
      }
    }
  }
  EXPECT_GT(files, 0) << "every target keeps a seed corpus";
}

std::vector<std::string> targetNames() {
  std::vector<std::string> names;
  for (const kv::fuzz::Target& t : kv::fuzz::targets()) names.emplace_back(t.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Replay, ::testing::ValuesIn(targetNames()), [](const auto& info) { return info.param; });

}  // namespace
