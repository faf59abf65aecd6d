// The configurator: creates every window once, the main window first, then runs until the main
// window is closed. The program's services live here and nowhere else: the workspace, and the
// message boxes the message service shows; every window is given the workspace it uses.
#include <QApplication>

#include "common/ui/qt_messages.h"
#include "app/configurator_windows.h"
#include "app/main_window.h"
#include "project/workspace.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kv::QtMessageService messageBoxes;
  kv::prepareApplication(messageBoxes);

  kv::Workspace workspace;
  kv::ConfiguratorWindows windows(workspace, QCoreApplication::applicationDirPath());
  windows.mainWindow().show();
  return app.exec();
}
