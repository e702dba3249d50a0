#pragma once
// Every pause of the program goes through one clock: the pacing sleeps between packets and the
// 1 ms polls for a reply. The real clock sleeps at least the time asked; tests install a virtual
// clock that advances at once, so a whole bus operation runs without waiting and its pauses can
// be read back from the link trace.
#include <cstdint>

namespace wb {

class Clock {
public:
    virtual ~Clock() = default;
    virtual void Pause(int ms) = 0;
    virtual std::int64_t NowUs() const = 0;
    // A pause that ends early, returning false, once the user asked to cancel.
    virtual bool PauseUnlessCancelled(int ms) = 0;
};

class RealClock final : public Clock {
public:
    void Pause(int ms) override;
    std::int64_t NowUs() const override;
    bool PauseUnlessCancelled(int ms) override;
};

class VirtualClock final : public Clock {
public:
    void Pause(int ms) override;
    std::int64_t NowUs() const override { return nowUs_; }
    bool PauseUnlessCancelled(int ms) override;
    void Advance(std::int64_t us) { nowUs_ += us; }

private:
    std::int64_t nowUs_ = 0;
};

// The clock in use; the real one unless a test installed another (nullptr restores it).
Clock& CurrentClock();
void SetClock(Clock* clock);

// Sleeps ms milliseconds on the current clock and records the pause in the link trace, unless
// the adapter in use paces itself and has no need of it (LinkKeepsPause): then nothing is
// waited and nothing recorded.
void Pause(int ms);

// The same for a long wait the user may cut short (a conversion's 2000 ms): false when a
// cancel was asked before or during it.
bool PauseUnlessCancelled(int ms);

} // namespace wb
