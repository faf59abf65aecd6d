// The main of every test program: a Qt application on the offscreen platform (also while
// ctest lists the tests), then GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>

#include "text/texts.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Messages of every area come from the text table.
  if (kv::textTable().size() == 0) kv::Build_Text_Table();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
