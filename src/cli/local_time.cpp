#include "cli/local_time.h"

#include "model/decoded_values.h"
#include "model/temperature_csv.h"

namespace wb::cli {

std::string LocalIsoText(std::chrono::sys_seconds t)
{
    return IsoLocalText(t, LocalUtcOffset(t));
}

std::chrono::sys_seconds NowSeconds()
{
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

} // namespace wb::cli
