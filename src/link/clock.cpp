#include "link/clock.h"

#include "link/link_trace.h"

#include <chrono>
#include <thread>

namespace wb {

namespace {

RealClock realClock;
Clock* currentClock = &realClock;

} // namespace

void RealClock::Pause(int ms)
{
    // sleep_for may wake early on some systems; the pacing contract is "at least".
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_until(until);
}

std::int64_t RealClock::NowUs() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void VirtualClock::Pause(int ms)
{
    nowUs_ += static_cast<std::int64_t>(ms) * 1000;
}

Clock& CurrentClock()
{
    return *currentClock;
}

void SetClock(Clock* clock)
{
    currentClock = clock ? clock : &realClock;
}

void Pause(int ms)
{
    TraceLinkPause(ms);
    currentClock->Pause(ms);
}

} // namespace wb
