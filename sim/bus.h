#pragma once
// The 1-Wire line: a reset pulse answered by presence, and time slots whose level is the
// wired-AND of the master and every device.
#include "clock.h"
#include "device.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace sim {

using TraceSink = std::function<void(std::string_view)>;

// Told of every bus action as it happens, so that a timing model can charge its duration.
class BusTimer {
public:
    virtual ~BusTimer() = default;
    virtual void resetPulse() = 0;
    virtual void timeSlot(bool masterReleases) = 0; // a write-0 slot when the master holds the line
    virtual void hold(std::int64_t ns) = 0;          // the line held without slots (a pulse, a strong pullup)
};

class Bus final : public BusContext {
public:
    explicit Bus(const Clock& clock);
    ~Bus() override;

    void attach(std::unique_ptr<Device> device);
    // Takes a device off the bus, as a user unplugging it; nothing when no device has that ROM.
    std::unique_ptr<Device> detach(const Rom& rom);
    std::span<const std::unique_ptr<Device>> devices() const { return devices_; }
    Device* find(const Rom& rom) const;

    // A detached bus behaves as if every device had been unplugged.
    void setDetached(bool detached) { detached_ = detached; }
    bool detached() const { return detached_; }

    bool reset();                 // true when at least one device answered with presence
    bool touchBit(bool master);   // one slot: the master writes 0 or releases (1); returns the line
    bool readBit() { return touchBit(true); }
    void writeBit(bool bit) { touchBit(bit); }
    std::uint8_t touchByte(std::uint8_t master); // eight slots, LSB first
    std::uint8_t readByte() { return touchByte(0xFF); }
    void writeByte(std::uint8_t value) { touchByte(value); }

    // The line held for a time with no slot: a strong pullup or a pulse. Only the timer sees it.
    void hold(std::int64_t ns)
    {
        if (timer_)
            timer_->hold(ns);
    }
    void setTimer(BusTimer* timer) { timer_ = timer; }

    void setTrace(TraceSink sink) { traceSink_ = std::move(sink); }
    // Arms the fault that spoils the Nth CRC sent from now on (0 = off).
    void setCorruptCrcAt(int n) { corruptCrcAt_ = n; crcCount_ = 0; }
    // Called whenever a chip changed what it keeps without power.
    void setNvListener(std::function<void()> listener) { nvListener_ = std::move(listener); }

    // BusContext
    std::int64_t nowUs() const override { return clock_.nowUs(); }
    bool tracing() const override { return static_cast<bool>(traceSink_); }
    void trace(std::string_view line) override;
    bool takeCrcCorruption() override;
    void nvChanged() override;

private:
    const Clock& clock_;
    std::vector<std::unique_ptr<Device>> devices_;
    TraceSink traceSink_;
    BusTimer* timer_ = nullptr;
    std::function<void()> nvListener_;
    int corruptCrcAt_ = 0;
    int crcCount_ = 0;
    bool detached_ = false;
};

} // namespace sim
