#include "cli/local_time.h"

#include "model/decoded_values.h"

#include <ctime>

namespace wb::cli {

std::chrono::seconds UtcOffsetAt(std::chrono::sys_seconds t)
{
    const std::time_t when = static_cast<std::time_t>(t.time_since_epoch().count());
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    // The local calendar fields read as if they were UTC, less the instant itself.
    using namespace std::chrono;
    const sys_days day = year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                         std::chrono::day{static_cast<unsigned>(local.tm_mday)};
    const sys_seconds asUtc = day + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
    return asUtc - t;
}

std::string LocalIsoText(std::chrono::sys_seconds t)
{
    return IsoLocalText(t, UtcOffsetAt(t));
}

std::chrono::sys_seconds NowSeconds()
{
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

} // namespace wb::cli
