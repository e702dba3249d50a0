#include "bus/calccrc.h"

#include <array>
#include <cstdint>
#include <span>

#include <gtest/gtest.h>

namespace {

using wb::Crc16Step;
using wb::Crc8Step;

// As the thermometer scratchpads are checked: each byte least significant bit first.
std::uint8_t Crc8Residue(std::span<const std::uint8_t> bytes)
{
    std::uint8_t crc = 0;
    for (const std::uint8_t byte : bytes)
        for (int shift = 0; shift < 8; ++shift)
            crc = Crc8Step(crc, static_cast<std::uint8_t>(byte >> shift));
    return crc;
}

std::uint16_t Crc16Residue(std::span<const std::uint8_t> bytes)
{
    std::uint16_t crc = 0;
    for (const std::uint8_t byte : bytes)
        crc = Crc16Step(crc, byte);
    return crc;
}

TEST(Crc8Step, ShiftsInBitZeroAndDividesOnCarry)
{
    struct Case {
        std::uint8_t crc, bit, expected;
    };
    for (const Case c : {Case{0x80, 0, 0x31}, Case{0x80, 1, 0x30}, Case{0x01, 1, 0x03},
                         Case{0x00, 0, 0x00}, Case{0x40, 1, 0x81}}) {
        SCOPED_TRACE(testing::Message() << "crc " << int(c.crc) << " bit " << int(c.bit));
        EXPECT_EQ(Crc8Step(c.crc, c.bit), c.expected);
    }
}

TEST(Crc8Step, IgnoresBitsAboveBitZero)
{
    // The search feeds its direction byte unmasked, and the scratchpad check feeds shifted bytes.
    for (int r = 0; r < 256; ++r)
        for (int bit = 0; bit < 256; ++bit)
            ASSERT_EQ(Crc8Step(std::uint8_t(r), std::uint8_t(bit)),
                      Crc8Step(std::uint8_t(r), std::uint8_t(bit & 1)))
                << "r " << r << " bit " << bit;
}

constexpr std::array<std::uint8_t, 8> kRom{0x28, 0xFF, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xF4};

TEST(Crc8Step, RomCodeLeavesZeroResidueButIsNoConventionalCrc)
{
    EXPECT_EQ(Crc8Residue(kRom), 0);
    // The register is a residue, not a CRC: after the data it does not hold the CRC byte (F4).
    EXPECT_EQ(Crc8Residue(std::span(kRom).first(7)), 0x3B);
}

TEST(Crc8Step, AnySingleFlippedRomBitLeavesNonZeroResidue)
{
    for (int j = 0; j < 64; ++j) {
        auto rom = kRom;
        rom[j / 8] ^= static_cast<std::uint8_t>(1u << (j % 8));
        EXPECT_NE(Crc8Residue(rom), 0) << "bit " << j;
    }
}

TEST(Crc16Step, FeedsBytesLeastSignificantBitFirst)
{
    EXPECT_EQ(Crc16Step(0x8000, 0x00), 0x8303);
    EXPECT_EQ(Crc16Residue(std::array<std::uint8_t, 3>{0x61, 0x62, 0x63}), 0xC5D1);
}

TEST(Crc16Step, TransferWithInvertedChipCrcLeavesZeroResidue)
{
    // Read Memory command, address 0000h, eight data bytes, then the chip's CRC bytes 2E A0
    // inverted back, in the order received.
    std::array<std::uint8_t, 13> transfer{0x0F, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44,
                                          0x55, 0x66, 0x77, 0x88, 0xD1, 0x5F};
    EXPECT_EQ(Crc16Residue(transfer), 0);

    for (std::size_t j = 0; j < transfer.size() * 8; ++j) {
        auto spoiled = transfer;
        spoiled[j / 8] ^= static_cast<std::uint8_t>(1u << (j % 8));
        EXPECT_NE(Crc16Residue(spoiled), 0) << "bit " << j;
    }
}

} // namespace
