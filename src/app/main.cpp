// The configurator: creates every window once, the main window first, then runs until the main
// window is closed. The program's services live here and nowhere else: the workspace, the text
// table and the message boxes the message service shows; every window is given the ones it uses.
#include <QApplication>

#include "common/ui/qt_messages.h"
#include "app/configurator_windows.h"
#include "app/main_window.h"
#include "project/workspace.h"
#include "text/texts.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The program's one text table, handed to every window (and by them to the code that words
  // messages); a language switch changes it in place.
  kv::TextTable& texts = kv::textTable();
  kv::QtMessageService messageBoxes;
  kv::prepareApplication(messageBoxes, texts);

  kv::Workspace workspace;
  kv::ConfiguratorWindows windows(workspace, texts, messageBoxes, QCoreApplication::applicationDirPath());
  windows.mainWindow().show();
  return app.exec();
}
