#pragma once
// Where wirebench-sim links its port unless told otherwise. Wirebench looks there to offer the
// simulator in its port box while one runs.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace sim {

inline std::filesystem::path defaultLink()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime && *runtime && std::filesystem::is_directory(runtime, ec))
        return std::filesystem::path(runtime) / "wirebench-sim" / "port";
    return std::filesystem::path("/tmp") / ("wirebench-sim-" + std::to_string(getuid())) / "port";
}

} // namespace sim
