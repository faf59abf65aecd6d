// The commands kolvane-cli hands on to kolvane-cli-full: they need libraries (libmosquitto,
// OpenSSL) that would slow down the start of every other command.
#include "cli_commands.h"

namespace kv::cli {

#ifndef KOLVANE_CLI_FULL
static Register brokerTest{"broker-test", [](const QStringList& args) { return runInFullCli("broker-test", args); },
                           brokerTestUsage};
#endif

}  // namespace kv::cli
