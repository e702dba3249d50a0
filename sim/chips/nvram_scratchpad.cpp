#include "nvram_scratchpad.h"

#include <cstdio>

namespace sim {

Task NvramScratchpadDevice::function(std::uint8_t command)
{
    switch (command) {
    case 0x0F:
        co_await writeScratchpad();
        break;
    case 0xAA:
        co_await readScratchpad();
        break;
    case 0x55:
        co_await copyScratchpad();
        break;
    case 0xF0:
        co_await readMemory();
        break;
    default:
        unknownCommand(command);
        break;
    }
}

void NvramScratchpadDevice::onReset()
{
    if (!writing_)
        return;
    writing_ = false;
    // A byte cut short is kept as far as it came, flagged, and becomes the ending offset so that
    // a copy takes it whole. Bits past offset 31 never count here: they only set OF.
    if (bitsInByte_ > 0)
        es_ = static_cast<std::uint8_t>((es_ & ~kOffsetMask) | kPartial | writeOffset_);
    bitsInByte_ = 0;
}

Task NvramScratchpadDevice::writeScratchpad()
{
    const std::uint8_t ta1 = co_await recvByte();
    const std::uint8_t ta2 = co_await recvByte();
    ta_ = static_cast<std::uint16_t>(ta1 | (ta2 << 8));
    // AA, OF and PF cleared; until a byte arrives the ending offset is the start offset.
    es_ = static_cast<std::uint8_t>(ta_ & kOffsetMask);
    writeOffset_ = es_;
    bitsInByte_ = 0;
    writing_ = true;
    // Bit by bit, so that onReset() knows whether the master stopped inside a byte.
    for (;;) {
        if (writeOffset_ > kOffsetMask) {
            co_await recvBit();
            es_ |= kOverflow; // ignored, and no longer a partial byte
            co_await recvBits(7);
            continue;
        }
        std::uint8_t& cell = scratchpad_[writeOffset_];
        for (int bit = 0; bit < 8; ++bit) {
            const bool level = (co_await recvBit()) & 1u;
            cell = static_cast<std::uint8_t>(level ? cell | (1u << bit) : cell & ~(1u << bit));
            bitsInByte_ = bit + 1;
        }
        bitsInByte_ = 0;
        es_ = static_cast<std::uint8_t>((es_ & ~kOffsetMask) | writeOffset_);
        ++writeOffset_;
    }
}

Task NvramScratchpadDevice::readScratchpad()
{
    const std::uint16_t ta = ta_;
    const std::uint8_t es = es_;
    co_await sendByte(static_cast<std::uint8_t>(ta & 0xFF));
    co_await sendByte(static_cast<std::uint8_t>(ta >> 8));
    co_await sendByte(es);
    for (unsigned offset = ta & kOffsetMask; offset <= kOffsetMask; ++offset)
        co_await sendByte(scratchpad_[offset]);
    // No CRC follows: the bus is released.
}

Task NvramScratchpadDevice::copyScratchpad()
{
    const std::uint8_t ta1 = co_await recvByte();
    const std::uint8_t ta2 = co_await recvByte();
    const std::uint8_t es = co_await recvByte();
    if (ta1 != (ta_ & 0xFF) || ta2 != (ta_ >> 8) || es != es_) {
        if (tracing()) {
            char buf[112];
            std::snprintf(buf, sizeof buf,
                          "copy scratchpad refused: authorization %02X %02X %02X, expected %02X %02X %02X",
                          ta1, ta2, es, ta_ & 0xFF, ta_ >> 8, es_);
            trace(buf);
        }
        co_return;
    }
    es_ |= kAuthorized;
    const auto first = static_cast<std::uint8_t>(ta_ & kOffsetMask);
    const auto last = static_cast<std::uint8_t>(es_ & kOffsetMask);
    if (first > last) { // a Read Memory moved TA past the ending offset
        trace("copy scratchpad: start offset past the ending offset, nothing copied");
        for (;;)
            co_await sendByte(0x00);
    }
    // The copy takes some 30 us, well inside the reset pulse a master could send meanwhile, so
    // it is done at once rather than making a reset miss its presence pulse.
    if (copyToMemory(static_cast<std::uint16_t>(ta_ & ~kOffsetMask), first, last))
        nvChanged();
    for (;;)
        co_await sendByte(0x00);
}

Task NvramScratchpadDevice::readMemory()
{
    const std::uint8_t ta1 = co_await recvByte();
    const std::uint8_t ta2 = co_await recvByte();
    ta_ = static_cast<std::uint16_t>(ta1 | (ta2 << 8));
    beginMemoryRead();
    for (std::uint32_t address = ta_; address < addressEnd(); ++address) {
        const auto a = static_cast<std::uint16_t>(address);
        co_await sendByte(memoryByte(a));
        memoryByteSent(a);
    }
}

} // namespace sim
