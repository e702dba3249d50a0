#include "link/clock.h"

#include "link/link_trace.h"

#include <chrono>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace wb {

namespace {

RealClock realClock;
Clock* currentClock = &realClock;

} // namespace

void RealClock::Pause(int ms)
{
    using namespace std::chrono;
#ifdef __linux__
    // The kernel may let a sleep overrun by its timer slack (50 µs by default) on every one of
    // the thousands of 1 ms pauses of an operation; ask for none.
    static const bool slackSet = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)slackSet;
#endif
    // The pacing contract is "at least ms". Sleeping, not spinning: on a busy machine a thread
    // that yields waits out other threads' whole time slices, which is far worse than a
    // sleeper's wake-up latency.
    const auto until = steady_clock::now() + milliseconds(ms);
    while (steady_clock::now() < until)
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
