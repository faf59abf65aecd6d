#pragma once
// Each command of kolvane-cli registers itself here, so that commands live in files of their own.
#include <functional>
#include <vector>

#include <QStringList>

namespace kv::cli {

struct Command {
  const char* name;
  std::function<int(const QStringList& args)> run;
};

std::vector<Command>& commands();

// Registers a command at start-up: static Register r{"name", fn};
struct Register {
  Register(const char* name, std::function<int(const QStringList&)> run) {
    commands().push_back({name, std::move(run)});
  }
};

// Prints "error: <text>" to standard error.
void printError(const QString& text);

}  // namespace kv::cli
