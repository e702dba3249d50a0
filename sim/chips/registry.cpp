#include "registry.h"

#include "chips.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace sim {

namespace {

constexpr std::array kChipTypes{
    ChipType{0x28, "DS18B20", &makeDs18b20},
    ChipType{0x22, "DS1822", &makeDs18b20},
    ChipType{0x10, "DS18S20", &makeDs18s20},
    ChipType{0x05, "DS2405", &makeDs2405},
    ChipType{0x24, "DS2415", &makeDs2415},
    ChipType{0x27, "DS2417", &makeDs2415},
    ChipType{0x2C, "DS2890", &makeDs2890},
    ChipType{0x2D, "DS2431", &makeDs2431},
    ChipType{0x14, "DS2430A", &makeDs2430a},
    ChipType{0x23, "DS24B33", &makeDs24b33},
    ChipType{0x08, "DS1992", &makeDs1992},
    ChipType{0x06, "DS1993", &makeDs1992},
    ChipType{0x0A, "DS1995", &makeDs1992},
    ChipType{0x0C, "DS1996", &makeDs1992},
    ChipType{0x04, "DS1994", &makeDs1994},
    ChipType{0x84, "DS1427", &makeDs1994},
    ChipType{0x1A, "DS1963L", &makeDs1963l},
    ChipType{0x1D, "DS2423", &makeDs1963l},
    ChipType{0x02, "DS1991", &makeDs1991},
    ChipType{0x82, "DS1425", &makeDs1991},
};

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace

std::span<const ChipType> chipTypes()
{
    return kChipTypes;
}

const ChipType* chipTypeByFamily(std::uint8_t family)
{
    for (const auto& t : kChipTypes)
        if (t.family == family)
            return &t;
    return nullptr;
}

const ChipType* chipTypeByName(std::string_view name)
{
    for (const auto& t : kChipTypes)
        if (sameName(t.name, name))
            return &t;
    return nullptr;
}

std::unique_ptr<Device> makeDevice(const Rom& rom, const DeviceOptions& options)
{
    if (const ChipType* t = chipTypeByFamily(rom[0]))
        return t->make(rom, options);
    return makeRomOnly(rom, options);
}

} // namespace sim
