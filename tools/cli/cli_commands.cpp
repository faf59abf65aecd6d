#include "cli_commands.h"

#include <cstdio>

namespace kv::cli {

std::vector<Command>& commands() {
  static std::vector<Command> list;
  return list;
}

void printError(const QString& text) {
  std::fprintf(stderr, "error: %s\n", text.toLocal8Bit().constData());
}

}  // namespace kv::cli
