// DS1991 / DS1425 MultiKey through the gateway: the complemented address byte, the scratchpad,
// copies by block selector code under the subkey's password, password changes wiping the
// secure data, wrong passwords reading noise or writing nothing.
#include "test_master.h"

#include "chips/ds1991.h"
#include "map_options.h"

#include <stdexcept>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kScratchpad = 0xC0; // address bits 7-6 = 11b

sim::Rom romOf(std::uint8_t family)
{
    return sim::makeRom(family, {0x91, 0x19, 0x00, 0x00, 0x00, 0x01});
}

Bytes repeat(std::uint8_t v, std::size_t n)
{
    return Bytes(n, v);
}

Bytes slice(const Bytes& v, std::size_t from, std::size_t n)
{
    return Bytes(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(from + n));
}

// Subkey k: ID 1k 1k ..., password 2k 2k ..., secure data 3k 3k ...
Bytes initialSubkeys()
{
    Bytes all;
    for (std::uint8_t k = 0; k < 3; ++k) {
        for (std::uint8_t base : {0x10, 0x20}) {
            const auto more = repeat(static_cast<std::uint8_t>(base + k), 8);
            all.insert(all.end(), more.begin(), more.end());
        }
        const auto data = repeat(static_cast<std::uint8_t>(0x30 + k), 48);
        all.insert(all.end(), data.begin(), data.end());
    }
    return all;
}
Bytes idOf(std::uint8_t k) { return repeat(static_cast<std::uint8_t>(0x10 + k), 8); }
Bytes passwordOf(std::uint8_t k) { return repeat(static_cast<std::uint8_t>(0x20 + k), 8); }

std::string hex(const Bytes& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (auto b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

void command(simtest::TestMaster& m, std::uint8_t cmd, std::uint8_t address)
{
    m.skip();
    m.writeBytes({cmd, address, static_cast<std::uint8_t>(~address)});
}

// Read Subkey: returns the ID the chip sends, then the data from offset to 3Fh.
std::pair<Bytes, Bytes> readSubkey(simtest::TestMaster& m, std::uint8_t subkey, std::uint8_t offset,
                                   const Bytes& password)
{
    command(m, 0x66, static_cast<std::uint8_t>(subkey << 6 | offset));
    const Bytes id = m.readBytes(8);
    m.writeBytes(password);
    const Bytes data = m.readBytes(64u - offset);
    EXPECT_EQ(m.readBytes(2), repeat(0xFF, 2)) << "ones after offset 3Fh";
    return {id, data};
}

Bytes writeSubkey(simtest::TestMaster& m, std::uint8_t subkey, std::uint8_t offset, const Bytes& password,
                  const Bytes& data)
{
    command(m, 0x99, static_cast<std::uint8_t>(subkey << 6 | offset));
    const Bytes id = m.readBytes(8);
    m.writeBytes(password);
    m.writeBytes(data);
    return id;
}

Bytes subkeysOf(const sim::Device& chip)
{
    return chip.saveNv().at("subkeys");
}
Bytes scratchpadOf(const sim::Device& chip)
{
    return chip.saveNv().at("scratchpad");
}

struct Chip {
    const char* name;
    std::uint8_t family;
};

class MultiKey : public ::testing::TestWithParam<Chip> {
protected:
    sim::Device& add() { return m.add(sim::makeDs1991(romOf(GetParam().family), options)); }
    simtest::MapOptions options{{"subkeys", hex(initialSubkeys())}};
    simtest::TestMaster m;
};

INSTANTIATE_TEST_SUITE_P(Chips, MultiKey, ::testing::Values(Chip{"DS1991", 0x02}, Chip{"DS1425", 0x82}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_P(MultiKey, ScratchpadWritesAndReadsFromTheComplementedAddress)
{
    auto& chip = add();
    EXPECT_EQ(chip.typeName(), GetParam().name);
    int saves = 0;
    m.bus.setNvListener([&] { ++saves; });
    command(m, 0x96, kScratchpad | 0x3A);
    m.writeBytes({0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xEE, 0xEE}); // the last two lie past 3Fh
    EXPECT_GE(saves, 1) << "the scratchpad is battery-backed too";

    command(m, 0x69, kScratchpad | 0x38);
    EXPECT_EQ(m.readBytes(8), (Bytes{0x00, 0x00, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}));
    EXPECT_EQ(m.readBytes(2), repeat(0xFF, 2)) << "ones after offset 3Fh";
    command(m, 0x69, kScratchpad);
    EXPECT_EQ(m.readBytes(1), Bytes{0x00}) << "writing stops at 3Fh, no wrap to 00h";
}

TEST_P(MultiKey, WritePasswordWipesTheDataAndGuardsReadAndWrite)
{
    auto& chip = add();
    const Bytes newId{'N', 'E', 'W', '-', 'K', 'E', 'Y', '1'};
    const Bytes newPassword{0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78};
    command(m, 0x5A, 0x40); // subkey 1
    EXPECT_EQ(m.readBytes(8), idOf(1));
    m.writeBytes(idOf(1));
    m.writeBytes(newId);
    m.writeBytes(newPassword);

    auto [id, data] = readSubkey(m, 1, 0x10, newPassword);
    EXPECT_EQ(id, newId);
    EXPECT_EQ(data, repeat(0x00, 48)) << "a new password clears the secure data";
    const auto others = initialSubkeys();
    EXPECT_EQ(slice(subkeysOf(chip), 0, 64), slice(others, 0, 64));
    EXPECT_EQ(slice(subkeysOf(chip), 128, 64), slice(others, 128, 64));

    Bytes secret;
    for (int i = 0; i < 32; ++i)
        secret.push_back(static_cast<std::uint8_t>(0x80 + i));
    EXPECT_EQ(writeSubkey(m, 1, 0x20, newPassword, secret), newId);
    EXPECT_EQ(readSubkey(m, 1, 0x20, newPassword).second, secret);

    // A wrong password reads noise: never the secret, and the same noise on every run.
    const auto noise = readSubkey(m, 1, 0x20, passwordOf(1)).second; // the old one
    EXPECT_NE(noise, secret);
    EXPECT_NE(noise, repeat(0xFF, 32));
    simtest::TestMaster twinBus;
    twinBus.add(sim::makeDs1991(romOf(GetParam().family), options));
    EXPECT_EQ(readSubkey(twinBus, 1, 0x20, repeat(0xEE, 8)).second, noise);
}

TEST_P(MultiKey, WriteSubkeyWithWrongPasswordChangesNothing)
{
    auto& chip = add();
    EXPECT_EQ(writeSubkey(m, 2, 0x10, passwordOf(1), repeat(0x99, 48)), idOf(2));
    EXPECT_EQ(subkeysOf(chip), initialSubkeys());
    EXPECT_EQ(readSubkey(m, 2, 0x30, passwordOf(2)).second, repeat(0x32, 16));
}

struct CopyCase {
    const char* name;
    std::uint8_t subkey;
    Bytes code;
    bool rightPassword;
    std::size_t from, size; // the range that moves; size 0: nothing
};

class MultiKeyCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(MultiKeyCopy, MovesTheSelectedRangeUnderThePassword)
{
    const auto& c = GetParam();
    simtest::TestMaster m;
    auto& chip = m.add(sim::makeDs1991(romOf(0x02), simtest::MapOptions{{"subkeys", hex(initialSubkeys())}}));
    std::vector<std::string> traced;
    m.bus.setTrace([&](std::string_view line) { traced.emplace_back(line); });
    Bytes pad;
    for (int i = 0; i < 64; ++i)
        pad.push_back(static_cast<std::uint8_t>(0xC0 ^ i));
    command(m, 0x96, kScratchpad);
    m.writeBytes(pad);

    command(m, 0x3C, static_cast<std::uint8_t>(c.subkey << 6));
    m.writeBytes(c.code);
    m.writeBytes(c.rightPassword ? passwordOf(c.subkey) : passwordOf(static_cast<std::uint8_t>((c.subkey + 1) % 3)));

    Bytes keys = initialSubkeys();
    Bytes expectedPad = pad;
    for (std::size_t i = c.from; i < c.from + c.size; ++i) {
        keys[c.subkey * 64u + i] = pad[i];
        expectedPad[i] = 0x00;
    }
    EXPECT_EQ(subkeysOf(chip), keys);
    EXPECT_EQ(scratchpadOf(chip), expectedPad);
    EXPECT_EQ(traced.size(), c.size ? 0u : 1u) << "a refused copy leaves a trace line";
}

INSTANTIATE_TEST_SUITE_P(
    Codes, MultiKeyCopy,
    ::testing::Values(
        CopyCase{"all", 0, {0x56, 0x56, 0x7F, 0x51, 0x57, 0x5D, 0x5A, 0x7F}, true, 0x00, 64},
        CopyCase{"block0_id", 1, {0x9A, 0x9A, 0xB3, 0x9D, 0x64, 0x6E, 0x69, 0x4C}, true, 0x00, 8},
        CopyCase{"block1_password", 2, {0x9A, 0x9A, 0x4C, 0x62, 0x9B, 0x91, 0x69, 0x4C}, true, 0x08, 8},
        CopyCase{"block2", 0, {0x9A, 0x65, 0xB3, 0x62, 0x9B, 0x6E, 0x96, 0x4C}, true, 0x10, 8},
        CopyCase{"block3", 1, {0x6A, 0x6A, 0x43, 0x6D, 0x6B, 0x61, 0x66, 0x43}, true, 0x18, 8},
        CopyCase{"block4", 2, {0x95, 0x95, 0xBC, 0x92, 0x94, 0x9E, 0x99, 0xBC}, true, 0x20, 8},
        CopyCase{"block5", 0, {0x65, 0x9A, 0x4C, 0x9D, 0x64, 0x91, 0x69, 0xB3}, true, 0x28, 8},
        CopyCase{"block6", 1, {0x65, 0x65, 0xB3, 0x9D, 0x64, 0x6E, 0x96, 0xB3}, true, 0x30, 8},
        CopyCase{"block7", 2, {0x65, 0x65, 0x4C, 0x62, 0x9B, 0x91, 0x96, 0xB3}, true, 0x38, 8},
        CopyCase{"wrong_password", 0, {0x56, 0x56, 0x7F, 0x51, 0x57, 0x5D, 0x5A, 0x7F}, false, 0, 0},
        CopyCase{"unknown_code", 1, {0x9A, 0x9A, 0xB3, 0x9D, 0x64, 0x6E, 0x69, 0x4D}, true, 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

struct Refusal {
    const char* name;
    std::uint8_t cmd, address, complement;
    const char* traced; // part of the trace line
};

class MultiKeyRefusal : public ::testing::TestWithParam<Refusal> {};

// The chip goes silent until reset: it sends nothing, and nothing the master writes lands.
TEST_P(MultiKeyRefusal, IgnoresTheRestUntilReset)
{
    const auto& c = GetParam();
    simtest::TestMaster m;
    auto& chip = m.add(sim::makeDs1991(romOf(0x02), simtest::MapOptions{{"subkeys", hex(initialSubkeys())}}));
    command(m, 0x96, kScratchpad);
    m.writeBytes(repeat(0x5C, 64));
    const auto before = chip.saveNv();
    std::vector<std::string> traced;
    m.bus.setTrace([&](std::string_view line) { traced.emplace_back(line); });

    m.skip();
    m.writeBytes({c.cmd, c.address, c.complement});
    EXPECT_EQ(m.readBytes(8), repeat(0xFF, 8));
    m.writeBytes(passwordOf(c.address >> 6 & 3));
    m.writeBytes(repeat(0x00, 56));
    EXPECT_EQ(chip.saveNv(), before);
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find(c.traced), std::string::npos) << traced[0];
}

INSTANTIATE_TEST_SUITE_P(
    Errors, MultiKeyRefusal,
    ::testing::Values(Refusal{"wrong_complement_write_scratchpad", 0x96, 0xC0, 0x3E, "complement"},
                      Refusal{"wrong_complement_read_subkey", 0x66, 0x10, 0xEE, "complement"},
                      Refusal{"wrong_complement_write_subkey", 0x99, 0x50, 0xAE, "complement"},
                      Refusal{"read_subkey_3", 0x66, 0xD0, 0x2F, "scratchpad, not a subkey"},
                      Refusal{"write_subkey_3", 0x99, 0xD0, 0x2F, "scratchpad, not a subkey"},
                      Refusal{"write_password_subkey_3", 0x5A, 0xC0, 0x3F, "scratchpad, not a subkey"},
                      Refusal{"write_scratchpad_to_a_subkey", 0x96, 0x40, 0xBF, "a subkey, not the scratchpad"},
                      Refusal{"read_subkey_password_area", 0x66, 0x08, 0xF7, "below 10h"},
                      Refusal{"write_subkey_password_area", 0x99, 0x48, 0xB7, "below 10h"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MultiKeyWritePassword, WrongIdEchoChangesNothing)
{
    simtest::TestMaster m;
    auto& chip = m.add(sim::makeDs1991(romOf(0x02), simtest::MapOptions{{"subkeys", hex(initialSubkeys())}}));
    command(m, 0x5A, 0x80);
    EXPECT_EQ(m.readBytes(8), idOf(2));
    m.writeBytes(idOf(1));
    m.writeBytes(repeat(0x00, 16));
    EXPECT_EQ(subkeysOf(chip), initialSubkeys());
}

TEST(MultiKeyOptions, SubkeysMustHold192Bytes)
{
    for (std::size_t size : {191u, 193u, 64u}) {
        try {
            sim::makeDs1991(romOf(0x02), simtest::MapOptions{{"subkeys", hex(repeat(0, size))}});
            ADD_FAILURE() << size << " bytes accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("subkeys: needs exactly 192 bytes"), std::string::npos) << e.what();
        }
    }
}

TEST(MultiKeyNv, StateRoundTripKeepsSubkeysAndScratchpad)
{
    simtest::TestMaster m;
    auto& chip = m.add(sim::makeDs1991(romOf(0x82), sim::NoOptions()));
    EXPECT_EQ(subkeysOf(chip), repeat(0x00, 192)) << "default: IDs, passwords and data 00h";
    writeSubkey(m, 0, 0x10, repeat(0x00, 8), repeat(0x4D, 48));
    command(m, 0x96, kScratchpad | 0x3E);
    m.writeBytes({0x12, 0x34});
    const auto saved = chip.saveNv();

    simtest::TestMaster other;
    auto& fresh = other.add(sim::makeDs1991(romOf(0x82), sim::NoOptions()));
    fresh.loadNv(saved);
    EXPECT_EQ(readSubkey(other, 0, 0x10, repeat(0x00, 8)).second, repeat(0x4D, 48));
    command(other, 0x69, kScratchpad | 0x3E);
    EXPECT_EQ(other.readBytes(2), (Bytes{0x12, 0x34}));
}

} // namespace
