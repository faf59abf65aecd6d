#pragma once
// Start-up: every window of the configurator, created once in start-up order, the main window
// first (its creation prepares the workspace, reads the settings and builds the text table).
#include <memory>

#include <QString>

namespace kv {

struct Workspace;
class MessageService;
class TextTable;
class TFKolvanoFirmWare;
class QtMessageService;

// The application's names and its message boxes (captions and button texts in the language of
// `texts`, read when each box opens). No application display name is set: the toolkit would
// append it to every window's caption, and each caption is exactly its text.
void prepareApplication(QtMessageService& boxes, const TextTable& texts);

class ConfiguratorWindows {
 public:
  // Every window uses `ws`, takes its texts from `texts` (built by the main window, changed in
  // place by a language switch) and shows its messages through `messages`.
  ConfiguratorWindows(Workspace& ws, TextTable& texts, MessageService& messages, const QString& exePath);
  ~ConfiguratorWindows();
  TFKolvanoFirmWare& mainWindow() { return *main_; }
  // Creates the windows after the main one (once); runs by itself after the first paint.
  void createOtherWindows();

 private:
  Workspace& ws_;
  TextTable& texts_;
  MessageService& messages_;
  std::unique_ptr<TFKolvanoFirmWare> main_;
  bool created_ = false;
};

}  // namespace kv
