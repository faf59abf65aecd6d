#pragma once
// Each command of kolvane-cli registers itself here, so that commands live in files of their own.
#include <functional>
#include <vector>

#include <QStringList>

namespace kv::cli {

// What a command needs of Qt before it runs: the application object (the program's folder, an
// event loop), or nothing (it reads and writes files only, and starts sooner without it).
enum class Needs { Application, Nothing };

struct Command {
  const char* name;
  std::function<int(const QStringList& args)> run;
  const char* usage;  // "NAME ARGS\n  what it does...": printed by --help and help NAME
  Needs needs = Needs::Application;
};

std::vector<Command>& commands();

// Registers a command at start-up: static Register r{"name", fn, usage};
struct Register {
  Register(const char* name, std::function<int(const QStringList&)> run, const char* usage,
           Needs needs = Needs::Application) {
    commands().push_back({name, std::move(run), usage, needs});
  }
};

// Prints "error: <text>" to standard error.
void printError(const QString& text);

// Runs `kolvane-cli-full COMMAND ARGS...` (the program beside this one) in this process's place,
// for the commands that need libraries kolvane-cli does not load. Returns only when that program
// could not be started: 2, with the reason printed.
int runInFullCli(const char* command, const QStringList& args);

// The broker test's usage, shared by kolvane-cli (which hands the command on) and kolvane-cli-full.
inline constexpr const char* brokerTestUsage =
    "broker-test PROJECT_DIR [--timeout SECONDS] [--json] [--topic TOPIC] [--send-will]\n"
    "  Connects to the project's MQTT broker with its saved MQTT and TLS values and reports each stage\n"
    "  (name, TCP, TLS, CONNACK, a message to a test topic and back) with its time and reason; secrets\n"
    "  are never printed, nothing is written into the project.\n";

}  // namespace kv::cli
