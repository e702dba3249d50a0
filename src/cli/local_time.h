#pragma once
// This computer's clock and time zone, the one place the command line asks the platform.
#include <chrono>
#include <string>

namespace wb::cli {

// t as an ISO 8601 local time with its offset: "2024-05-01T14:00:00+02:00".
std::string LocalIsoText(std::chrono::sys_seconds t);
// Now, to the second.
std::chrono::sys_seconds NowSeconds();

} // namespace wb::cli
