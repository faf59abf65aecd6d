// The configurator: creates every window once, the main window first, then runs until the main
// window is closed.
#include <QApplication>

#include "common/ui/qt_messages.h"
#include "params/ui/pargen_window.h"
#include "shell/build_info.h"
#include "shell/ui/about_window.h"
#include "shell/ui/main_window.h"
#include "shell/ui/options_window.h"
#include "shell/ui/project_windows.h"
#include "shell/workspace.h"
#include "tables/ui/receive_window.h"
#include "tables/ui/send_window.h"
#include "tables/ui/template_window.h"
#include "tables/ui/topic_window.h"
#include "update/ui/boot_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kolvane"));
  QApplication::setApplicationDisplayName(kv::Main_Title.trimmed());
  kv::QtMessageService messageBoxes;
  kv::setMessageService(&messageBoxes);

  kv::Workspace& ws = kv::workspace();
  kv::TFKolvanoFirmWare mainWindow(ws, QCoreApplication::applicationDirPath());
  kv::TFKolvanoFirmWare::Windows w;
  w.parGen = new kv::TFParGen(&mainWindow);
  w.newProject = new kv::TFNew_Project(ws, &mainWindow);
  w.openConf = new kv::TFOpenConf(ws, &mainWindow);
  w.about = new kv::TFAbout(&mainWindow);
  w.options = new kv::TFSoftOptions(&mainWindow);
  w.topics = new kv::TFMQTT_Set_Topic(&mainWindow);
  w.boot = new kv::TFBoot(&mainWindow);
  w.topicTemplate = new kv::TFTopicTemplate(&mainWindow);
  w.receive = new kv::TFReceiveJ1939(&mainWindow);
  w.send = new kv::TFTransmitJ1939(&mainWindow);
  mainWindow.setWindows(w);

  mainWindow.show();
  return app.exec();
}
