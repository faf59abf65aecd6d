// The configurator: creates every window once, the main window first, then runs until the main
// window is closed.
#include <QApplication>

#include "common/ui/qt_messages.h"
#include "app/configurator_windows.h"
#include "app/main_window.h"
#include "project/workspace.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kv::QtMessageService messageBoxes;
  kv::prepareApplication(messageBoxes);

  kv::ConfiguratorWindows windows(kv::workspace(), QCoreApplication::applicationDirPath());
  windows.mainWindow().show();
  return app.exec();
}
