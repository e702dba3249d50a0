#pragma once
// The --help texts: the program's overview with the exit codes, and one page per subcommand.
#include "cli/cli_options.h"

#include <optional>
#include <string>
#include <string_view>

namespace wb::cli {

std::string OverviewHelp();
std::string VerbHelp(Verb verb);

// "scan", "read", ... and back.
std::optional<Verb> VerbNamed(std::string_view name);
std::string_view VerbName(Verb verb);

} // namespace wb::cli
