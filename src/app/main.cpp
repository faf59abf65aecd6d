// The configurator: creates every window once, the main window first, then runs until the main
// window is closed. The program's services live here and nowhere else: the workspace, the text
// table and the message boxes the message service shows; every window is given the ones it uses.
#include <QApplication>

#include "common/messages.h"
#include "common/ui/qt_messages.h"
#include "app/configurator_windows.h"
#include "app/main_window.h"
#include "project/workspace.h"
#include "text/texts.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The program's one text table: the windows read it, and so does the code below them that
  // still words its messages from it. A language switch changes it in place.
  kv::TextTable& texts = kv::textTable();
  kv::QtMessageService messageBoxes;
  kv::prepareApplication(messageBoxes, texts);
  // Installed for the code below the windows that still asks the program's service.
  kv::setMessageService(&messageBoxes);

  kv::Workspace workspace;
  kv::ConfiguratorWindows windows(workspace, texts, messageBoxes, QCoreApplication::applicationDirPath());
  windows.mainWindow().show();
  return app.exec();
}
