#include "clock.h"

#include <chrono>

namespace sim {

std::int64_t steadyWallNs()
{
    using namespace std::chrono;
    static const std::int64_t offsetNs = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() -
                                         duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() + offsetNs;
}

std::int64_t SystemClock::nowUs() const
{
    return steadyWallNs() / 1000;
}

} // namespace sim
