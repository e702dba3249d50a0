#pragma once
// The subcommands. Each takes the parsed command line and the console, and returns the exit
// code (exit_codes.h).
#include "cli/cli_options.h"
#include "cli/console.h"

namespace wb::cli {

int RunScan(const Invocation& inv, Console& console);
int RunRead(const Invocation& inv, Console& console);
int RunWrite(const Invocation& inv, Console& console);
int RunTemp(const Invocation& inv, Console& console);
int RunClock(const Invocation& inv, Console& console);
int RunSwitch(const Invocation& inv, Console& console);
int RunPot(const Invocation& inv, Console& console);
int RunSubkey(const Invocation& inv, Console& console);
int RunProgram(const Invocation& inv, Console& console);

// The subcommand the command line names.
int RunInvocation(const Invocation& inv, Console& console);

} // namespace wb::cli
