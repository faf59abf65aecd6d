/*
 * Holds the process-wide message service. messages() returns the installed service, or else a
 * console fallback that prints each message to standard error after its kind.
 */
#include "common/messages.h"

#include <cstdio>

namespace kv {

namespace {

class ConsoleMessages : public MessageService {
  static void print(const char* kind, const QString& text) {
    // The text is converted to the local 8-bit encoding for the terminal.
    std::fprintf(stderr, "%s: %s\n", kind, text.toLocal8Bit().constData());
  }

 public:
  void error(const QString& text) override { print("error", text); }
  void warning(const QString& text) override { print("warning", text); }
  void information(const QString& text) override { print("information", text); }
  bool question(const QString& text) override {
    print("question", text);
    // With nobody to ask, the console answers No.
    return false;
  }
};

ConsoleMessages g_console;
MessageService* g_service = nullptr;

}  // namespace

MessageService& messages() { return g_service ? *g_service : g_console; }
void setMessageService(MessageService* service) { g_service = service; }

}  // namespace kv
