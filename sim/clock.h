#pragma once
// Time for the simulated bus. Chips read it to know when a conversion or a programming cycle
// is over and how far their real-time clocks have run. The pty program uses the system clock;
// tests install a clock they advance themselves, so nothing in the simulator ever sleeps.
#include <cstdint>

namespace sim {

class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds on a time line whose origin only the clock knows; never goes backwards.
    virtual std::int64_t nowUs() const = 0;
};

// Nanoseconds since the Unix epoch as the wall clock said when first asked, advanced from then
// on by the monotonic clock: the clock chips keep running between runs, and a step of the
// system time (a time sync) never moves the line's timing backwards or ahead. Every time stamp
// of the pty program (characters read, replies due, the chips' clock) comes from here.
std::int64_t steadyWallNs();

// steadyWallNs in microseconds.
class SystemClock final : public Clock {
public:
    std::int64_t nowUs() const override;
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t startUs = 0) : now_(startUs) {}
    std::int64_t nowUs() const override { return now_; }
    void advanceUs(std::int64_t us) { now_ += us; }
    void advanceMs(std::int64_t ms) { now_ += ms * 1000; }
    void setUs(std::int64_t us) { now_ = us; }

private:
    std::int64_t now_;
};

} // namespace sim
