#include "app/configurator_windows.h"

#include <QCoreApplication>

#include "common/ui/qt_messages.h"
#include "datamap/ui/map_window.h"
#include "params/ui/pargen_window.h"
#include "shell/ui/about_window.h"
#include "app/main_window.h"
#include "shell/ui/options_window.h"
#include "shell/ui/project_windows.h"
#include "text/build_info.h"
#include "text/text_ids.h"
#include "text/texts.h"
#include "project/workspace.h"
#include "tables/ui/receive_window.h"
#include "tables/ui/send_window.h"
#include "tables/ui/template_window.h"
#include "tables/ui/topic_window.h"
#include "update/ui/boot_window.h"

namespace kv {

void prepareApplication(QtMessageService& boxes, const TextTable& texts) {
  QCoreApplication::setApplicationName(QStringLiteral("Kolvane"));
  boxes.title = Main_Title.trimmed();
  boxes.buttonTexts = [&texts] {
    return QtMessageService::ButtonTexts{texts.at(Txt::OK_5010), texts.at(Txt::Yes), texts.at(Txt::No)};
  };
}

ConfiguratorWindows::ConfiguratorWindows(Workspace& ws, TextTable& texts, MessageService& messages,
                                         const QString& exePath)
    : ws_(ws),
      texts_(texts),
      messages_(messages),
      main_(std::make_unique<TFKolvanoFirmWare>(ws, texts, messages, exePath)) {
  // The other windows follow in start-up order as soon as the main window has painted, so the
  // user sees the program at once; a click that comes earlier creates them first.
  QObject::connect(
      main_.get(), &TFKolvanoFirmWare::firstPainted, main_.get(), [this] { createOtherWindows(); },
      Qt::QueuedConnection);
  main_->ensureWindows = [this] { createOtherWindows(); };
}

void ConfiguratorWindows::createOtherWindows() {
  if (created_) return;
  created_ = true;
  Workspace& ws = ws_;
  TextTable& texts = texts_;
  MessageService& messages = messages_;
  TFKolvanoFirmWare* m = main_.get();
  TFKolvanoFirmWare::Windows w;
  // The other windows are children of the main window and live as long as it does.
  w.parGen = new TFParGen(ws, texts, messages, m);
  w.newProject = new TFNew_Project(ws, texts, messages, m);
  w.openConf = new TFOpenConf(ws, texts, m);
  w.about = new TFAbout(m);
  w.options = new TFSoftOptions(ws, texts, messages, m);
  w.options->Change_Language = [m] { m->Change_Language(); };
  w.topics = new TFMQTT_Set_Topic(ws, texts, messages, m);
  w.boot = new TFBoot(ws, texts, messages, m);
  w.topicTemplate = new TFTopicTemplate(texts, m);
  w.topics->setTemplateEditor(w.topicTemplate);
  w.receive = new TFReceiveJ1939(ws, texts, messages, m);
  w.send = new TFTransmitJ1939(ws, texts, messages, m);
  w.dataMap = new TFDataMap(texts, m);
  // A double click on the map opens the row's table there; the map follows what was saved.
  QObject::connect(w.dataMap, &TFDataMap::openRow, w.dataMap, [m, w](MapLane lane, int row) {
    TableWindow* table = lane == MapLane::Receive ? static_cast<TableWindow*>(w.receive)
                         : lane == MapLane::Send  ? static_cast<TableWindow*>(w.send)
                                                  : static_cast<TableWindow*>(w.topics);
    table->selectRowOnShow(lane == MapLane::Subscribe ? 1 : 0, row);
    if (m->execModal(table) == QDialog::Accepted) w.dataMap->showProject(table->ws().Project_Path);
  });
  m->setWindows(w);
}

ConfiguratorWindows::~ConfiguratorWindows() = default;

}  // namespace kv
