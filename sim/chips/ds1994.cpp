#include "ds1994.h"

#include "chips.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sim {

namespace {

// Status register.
constexpr std::uint8_t kFlagsMask = 0x07;     // RTF, ITF, CCF
constexpr std::uint8_t kRtcFlag = 0x01;
constexpr std::uint8_t kIntervalFlag = 0x02;
// Control register.
constexpr std::uint8_t kWriteProtectMask = 0x07; // WPR, WPI, WPC
constexpr std::uint8_t kProtectRtc = 0x01;
constexpr std::uint8_t kProtectInterval = 0x02;
constexpr std::uint8_t kProtectCycle = 0x04;
constexpr std::uint8_t kOscillator = 0x10;
constexpr std::uint8_t kAuto = 0x20;
constexpr std::uint8_t kStopped = 0x40;

constexpr std::uint64_t kCount40 = (std::uint64_t{1} << 40) - 1;
constexpr std::int64_t kUsPerSecond = 1'000'000;

// Register page offsets.
constexpr unsigned kRtcAt = 0x02, kIntervalAt = 0x07, kCycleAt = 0x0C;
constexpr unsigned kRtcAlarmAt = 0x10, kIntervalAlarmAt = 0x15, kCycleAlarmAt = 0x1A;

std::uint64_t little(const std::array<std::uint8_t, 32>& page, unsigned at, unsigned size)
{
    std::uint64_t v = 0;
    for (unsigned i = size; i-- > 0;)
        v = (v << 8) | page[at + i];
    return v;
}

void putLittle(std::array<std::uint8_t, 32>& page, unsigned at, unsigned size, std::uint64_t v)
{
    for (unsigned i = 0; i < size; ++i)
        page[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Which write-protect bit guards a register page offset (0: none).
std::uint8_t guardOf(unsigned offset)
{
    if ((offset >= kRtcAt && offset < kIntervalAt) || (offset >= kRtcAlarmAt && offset < kIntervalAlarmAt))
        return kProtectRtc;
    if ((offset >= kIntervalAt && offset < kCycleAt) || (offset >= kIntervalAlarmAt && offset < kCycleAlarmAt))
        return kProtectInterval;
    if ((offset >= kCycleAt && offset < kRtcAlarmAt) || (offset >= kCycleAlarmAt && offset < kCycleAlarmAt + 4))
        return kProtectCycle;
    return 0;
}

} // namespace

std::uint64_t Ds1994::Counter::at(std::int64_t nowUs) const
{
    if (!running || nowUs <= atUs)
        return base;
    return base + static_cast<std::uint64_t>(nowUs - atUs) * 256 / kUsPerSecond;
}

void Ds1994::Counter::setRunning(bool run, std::int64_t nowUs)
{
    if (run == running)
        return; // keeps the phase of a running count
    base = at(nowUs);
    atUs = nowUs;
    running = run;
}

void Ds1994::Counter::set(std::uint64_t value, std::int64_t nowUs)
{
    base = value & kCount40;
    atUs = nowUs;
    seen = base;
}

Ds1994::Ds1994(const Rom& rom, std::vector<std::uint8_t> memory, std::optional<std::uint64_t> clockTicks,
               std::uint8_t control, std::optional<StuckCell> stuck)
    : NvramScratchpadDevice(rom), memory_(std::move(memory)), stuck_(stuck), control_(control), startRtc_(clockTicks)
{
    if (stuck_)
        stuck_->applyTo(memory_);
}

void Ds1994::anchor(std::int64_t nowUs) const
{
    if (anchored_)
        return;
    anchored_ = true;
    const std::uint64_t start =
        startRtc_ ? *startRtc_ : static_cast<std::uint64_t>(nowUs < 0 ? 0 : nowUs) * 256 / kUsPerSecond;
    rtc_ = Counter{start & kCount40, nowUs, (control_ & kOscillator) != 0, start & kCount40};
    interval_ = Counter{0, nowUs, intervalRuns(), 0};
}

bool Ds1994::intervalRuns() const
{
    // In automatic mode the timer runs while the button is in contact: on this bus, always.
    return (control_ & kOscillator) && ((control_ & kAuto) || !(control_ & kStopped));
}

std::uint8_t Ds1994::flagsAt(std::int64_t nowUs) const
{
    anchor(nowUs);
    std::uint8_t flags = flags_;
    auto reached = [&](const Counter& c, std::uint64_t alarmValue) {
        return c.seen < alarmValue && alarmValue <= c.at(nowUs);
    };
    if (reached(rtc_, rtcAlarm_))
        flags |= kRtcFlag;
    if (reached(interval_, intervalAlarm_))
        flags |= kIntervalFlag;
    return flags;
}

void Ds1994::refresh(std::int64_t nowUs)
{
    flags_ = flagsAt(nowUs);
    rtc_.seen = rtc_.at(nowUs);
    interval_.seen = interval_.at(nowUs);
}

std::array<std::uint8_t, 32> Ds1994::registerImage(std::int64_t nowUs) const
{
    std::array<std::uint8_t, 32> page{};
    page[0] = static_cast<std::uint8_t>(status_ | flagsAt(nowUs));
    page[1] = control_;
    putLittle(page, kRtcAt, 5, rtc_.at(nowUs));
    putLittle(page, kIntervalAt, 5, interval_.at(nowUs));
    putLittle(page, kCycleAt, 4, cycle_);
    putLittle(page, kRtcAlarmAt, 5, rtcAlarm_);
    putLittle(page, kIntervalAlarmAt, 5, intervalAlarm_);
    putLittle(page, kCycleAlarmAt, 4, cycleAlarm_);
    return page; // 021Eh-021Fh read 00h
}

bool Ds1994::alarm() const
{
    // An alarm search finds the chip while a flag whose enable bit is 0 is still pending.
    const auto enabled = static_cast<std::uint8_t>(~(status_ >> 3) & kFlagsMask);
    return (flags_ & enabled) != 0;
}

void Ds1994::onReset()
{
    NvramScratchpadDevice::onReset();
    refresh(nowUs()); // the alarm search after this reset sees alarms reached meanwhile
}

std::uint8_t Ds1994::memoryByte(std::uint16_t address)
{
    if (address < kRegisterPage)
        return memory_[address];
    if (!snapshotTaken_) {
        const std::int64_t now = nowUs();
        refresh(now);
        snapshot_ = registerImage(now);
        snapshotTaken_ = true;
    }
    return snapshot_[address - kRegisterPage];
}

void Ds1994::memoryByteSent(std::uint16_t address)
{
    if (address != kRegisterPage)
        return;
    // Reading the status acknowledges the alarms it showed.
    const auto shown = static_cast<std::uint8_t>(snapshot_[0] & kFlagsMask);
    if (flags_ & shown) {
        flags_ = static_cast<std::uint8_t>(flags_ & ~shown);
        nvChanged();
    }
}

bool Ds1994::copyToMemory(std::uint16_t pageAddress, std::uint8_t first, std::uint8_t last)
{
    if (pageAddress == kRegisterPage)
        return copyToRegisters(first, last);
    wpCopies_ = 0; // only copies of the control byte in a row count towards write protection
    if (pageAddress > kRegisterPage) {
        trace("copy scratchpad: target page outside the memory, nothing written");
        return false;
    }
    for (unsigned offset = first; offset <= last; ++offset) {
        if (stuck_ && stuck_->is(pageAddress + offset)) {
            trace("copy scratchpad: the stuck cell keeps its value");
            continue;
        }
        memory_[pageAddress + offset] = scratchpad(static_cast<std::uint8_t>(offset));
    }
    return true;
}

bool Ds1994::copyToRegisters(std::uint8_t first, std::uint8_t last)
{
    const std::int64_t now = nowUs();
    refresh(now);
    std::array<std::uint8_t, 32> page = registerImage(now);
    const std::uint8_t guarded = control_ & kWriteProtectMask;
    std::uint8_t countersWritten = 0; // as write-protect bits: the groups they guard
    std::uint8_t alarmsWritten = 0;
    std::optional<std::uint8_t> control;
    bool refused = false;
    for (unsigned offset = first; offset <= last; ++offset) {
        const std::uint8_t v = scratchpad(static_cast<std::uint8_t>(offset));
        if (offset == 0) {
            status_ = static_cast<std::uint8_t>(v & ~kFlagsMask); // the flags are read-only
        } else if (offset == 1) {
            control = v;
        } else if (const std::uint8_t guard = guardOf(offset)) {
            if (guarded & guard) {
                refused = true;
                continue;
            }
            page[offset] = v;
            (offset < kRtcAlarmAt ? countersWritten : alarmsWritten) |= guard;
        }
        // 021Eh-021Fh hold nothing.
    }
    if (refused)
        trace("copy scratchpad: write-protected registers left unchanged");

    // A counter takes the copied value at once. Its flag rises only when counting reaches the
    // alarm, not on a write, so clearing a count with its alarm at 0 raises nothing; the cycle
    // counter, with no power cycles to count here, never raises CCF.
    if (countersWritten & kProtectRtc)
        rtc_.set(little(page, kRtcAt, 5), now);
    if (countersWritten & kProtectInterval)
        interval_.set(little(page, kIntervalAt, 5), now);
    if (countersWritten & kProtectCycle)
        cycle_ = static_cast<std::uint32_t>(little(page, kCycleAt, 4));
    if (alarmsWritten) {
        rtcAlarm_ = little(page, kRtcAlarmAt, 5);
        intervalAlarm_ = little(page, kIntervalAlarmAt, 5);
        cycleAlarm_ = static_cast<std::uint32_t>(little(page, kCycleAlarmAt, 4));
    }
    if (control)
        writeControl(*control, now);
    else
        wpCopies_ = 0;
    return true;
}

void Ds1994::writeControl(std::uint8_t value, std::int64_t nowUs)
{
    const std::uint8_t inForce = control_ & kWriteProtectMask;
    std::uint8_t protect = inForce;
    const std::uint8_t asked = value & kWriteProtectMask;
    if (inForce) {
        if (asked & ~inForce)
            trace("control: write protection already set, further write-protect bits ignored");
        wpCopies_ = 0;
    } else if (asked) {
        wpCopies_ = asked == wpAsked_ && wpCopies_ > 0 ? wpCopies_ + 1 : 1;
        wpAsked_ = asked;
        if (wpCopies_ == 3) {
            protect = asked;
            wpCopies_ = 0;
            trace("control: write protection set");
        }
    } else {
        wpCopies_ = 0;
    }

    std::uint8_t oscillator = value & kOscillator;
    if (inForce && (control_ & kOscillator) && !oscillator) {
        trace("control: oscillator cannot be stopped once write protection is set");
        oscillator = kOscillator;
    }
    control_ = static_cast<std::uint8_t>((value & ~(kWriteProtectMask | kOscillator)) | oscillator | protect);
    rtc_.setRunning((control_ & kOscillator) != 0, nowUs);
    interval_.setRunning(intervalRuns(), nowUs);
}

NvState Ds1994::saveNv() const
{
    const std::int64_t now = nowUs();
    const auto page = registerImage(now);
    std::vector<std::uint8_t> time(8);
    for (std::size_t i = 0; i < time.size(); ++i)
        time[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(now) >> (8 * i));
    return {{"memory", memory_},
            {"registers", std::vector<std::uint8_t>(page.begin(), page.end())},
            {"registersTime", time}};
}

void Ds1994::loadNv(const NvState& state)
{
    if (auto it = state.find("memory"); it != state.end()) {
        if (it->second.size() == memory_.size()) {
            memory_ = it->second;
            if (stuck_)
                stuck_->applyTo(memory_);
        } else
            trace("saved memory has the wrong size: ignored");
    }
    auto regs = state.find("registers");
    auto time = state.find("registersTime");
    if (regs == state.end() || time == state.end())
        return;
    if (regs->second.size() != 32 || time->second.size() != 8) {
        trace("saved registers have the wrong size: ignored");
        return;
    }
    std::array<std::uint8_t, 32> page{};
    std::copy(regs->second.begin(), regs->second.end(), page.begin());
    std::uint64_t taken = 0;
    for (std::size_t i = 8; i-- > 0;)
        taken = (taken << 8) | time->second[i];
    const auto takenUs = static_cast<std::int64_t>(taken);

    status_ = static_cast<std::uint8_t>(page[0] & ~kFlagsMask);
    flags_ = static_cast<std::uint8_t>(page[0] & kFlagsMask);
    control_ = page[1];
    const std::uint64_t rtc = little(page, kRtcAt, 5);
    const std::uint64_t interval = little(page, kIntervalAt, 5);
    rtc_ = Counter{rtc, takenUs, (control_ & kOscillator) != 0, rtc};
    interval_ = Counter{interval, takenUs, intervalRuns(), interval};
    anchored_ = true;
    cycle_ = static_cast<std::uint32_t>(little(page, kCycleAt, 4));
    rtcAlarm_ = little(page, kRtcAlarmAt, 5);
    intervalAlarm_ = little(page, kIntervalAlarmAt, 5);
    cycleAlarm_ = static_cast<std::uint32_t>(little(page, kCycleAlarmAt, 4));
}

std::unique_ptr<Device> makeDs1994(const Rom& rom, const DeviceOptions& options)
{
    if ((rom[0] & 0x7F) != 0x04)
        options.fail("family", "the DS1994 model covers families 04h (DS1994) and 84h (DS1427)");
    const std::string_view name = rom[0] == 0x84 ? "DS1427" : "DS1994";

    std::vector<std::uint8_t> memory(512, 0x00);
    if (auto bytes = options.bytes("memory")) {
        if (bytes->size() != memory.size())
            options.fail("memory", std::string(name) + " holds 512 bytes; " + std::to_string(bytes->size()) + " given");
        memory = std::move(*bytes);
    }

    std::optional<std::uint64_t> clockTicks;
    if (auto seconds = options.number("clock")) {
        if (!std::isfinite(*seconds) || *seconds < 0 || *seconds >= 4294967296.0)
            options.fail("clock", "seconds from 0 to 4294967295 expected");
        clockTicks = static_cast<std::uint64_t>(std::llround(*seconds * 256));
    }

    std::uint8_t control = kOscillator;
    if (auto bytes = options.bytes("control")) {
        if (bytes->size() != 1)
            options.fail("control", "one byte expected, e.g. \"10\"");
        control = (*bytes)[0];
    }
    auto stuck = StuckCell::fromOptions(options, memory.size());
    return std::make_unique<Ds1994>(rom, std::move(memory), clockTicks, control, stuck);
}

} // namespace sim
