#pragma once
// Each command of kolvane-cli registers itself here, so that commands live in files of their own.
#include <functional>
#include <vector>

#include <QStringList>

namespace kv::cli {

struct Command {
  const char* name;
  std::function<int(const QStringList& args)> run;
  const char* usage;  // "NAME ARGS\n  what it does...": printed by --help and help NAME
};

std::vector<Command>& commands();

// Registers a command at start-up: static Register r{"name", fn, usage};
struct Register {
  Register(const char* name, std::function<int(const QStringList&)> run, const char* usage) {
    commands().push_back({name, std::move(run), usage});
  }
};

// Prints "error: <text>" to standard error.
void printError(const QString& text);

}  // namespace kv::cli
