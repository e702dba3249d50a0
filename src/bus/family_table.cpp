#include "bus/family_table.h"

#include <algorithm>
#include <array>

namespace wb {
namespace {

// Texts as the device list has always shown them, the "Addresasble" of 3Ah included.
constexpr std::array<FamilyEntry, 47> kFamilies{{
    {0x01, "DS2401/DS2411/DS1990A - Silicon Serial Number"},
    {0x02, "DS1991 - 3x384-bits Secure NVRAM"},
    {0x04, "DS2404/DS1994 - Time Chip with 4096 NVRAM"},
    {0x05, "DS2405 - Addressable Switch"},
    {0x06, "DS1993 - 4096-bits of Nonvolatile Memory"},
    {0x08, "DS1992 - 1024-bits of Nonvolatile Memory"},
    {0x09, "DS2502/DS1982 - 1024-bits EPROM (add only)"},
    {0x0A, "DS1995 - 16384-bits of Nonvolatile Memory"},
    {0x0B, "DS2505/DS1985 - 16384-bits EPROM (add only)"},
    {0x0C, "DS1996 - 65536-bits of Nonvolatile Memory"},
    {0x0F, "DS2506/DS1986 - 65536-bits EPROM (add only)"},
    {0x10, "DS18S20/DS1920 - Digital Thermometer"},
    {0x12, "DS2406/DS2407 - Dual Addr. Switch + 1Kb Memory"},
    {0x14, "DS2430A/DS1971 - 256-bits EEPROM + 64-bits OTP"},
    {0x18, "DS1963S - 4096-bits Monetary Nonvolatile Memory with SHA-1"},
    {0x1A, "DS1963L - 4096-bits Monetary Nonvolatile Memory"},
    {0x1B, "DS2436 - Battery Id/Monitor Chip"},
    {0x1C, "DS28E04-100 - 4096-bits EEPROM with PIO"},
    {0x1D, "DS2423 - 4096-bits SRAM"},
    {0x1F, "DS2409 - MicroLAN Coupler"},
    {0x20, "DS2450 - Quad A/D Converter"},
    {0x21, "DS1921 - Thermochron"},
    {0x22, "DS1822 - Digital Thermometer"},
    {0x23, "DS2433 - 4096-bits EEPROM"},
    {0x24, "DS2415 - Time Chip"},
    {0x26, "DS2438 - Smart Battery Monitor"},
    {0x27, "DS2417 - Time Chip with Interrupt"},
    {0x28, "DS18B20 - Digital Thermometer"},
    {0x29, "DS2408 - 8-channel Addressable Switch"},
    {0x2C, "DS2890 - Digital Potentiometer"},
    {0x2D, "DS2431 - 1024-bits EEPROM"},
    {0x2E, "DS2770 - Battery Monitor & Charge Controller"},
    {0x30, "DS2760/DS2761/DS2762 - Hi Prec. Li+ Battery Monitor"},
    {0x31, "DS2720 - Addressable Single-Cell Lithium Protection IC"},
    {0x33, "DS2432 - 1024-bits EEPROM with SHA1 Engine"},
    {0x36, "DS2740 - Hi-Precision Coulomb Counter"},
    {0x37, "DS1977 - Password Protected 32KB EEPROM"},
    {0x3A, "DS2413 - 2-channel Addresasble Switch"},
    {0x41, "DS2422/DS1922L/DS1922T/DS1923 - 8KB Temp./Datalogger"},
    {0x51, "DS2751 - Multichemistry Battery Fuel Gauge"},
    {0x81, "DS1420 - Serial ID Button"},
    {0x82, "DS1425 - 3x384-bit Secure NVRAM"},
    {0x84, "DS2404S/DS1427 - EconoRAM (4096-bits NVRAM) + Time Chip"},
    {0x89, "DS2502-E48/DS2502-UNW/DS1982U - 48-bit Node Address Chip"},
    {0x8B, "DS2505-UNW/DS1985U - 16Kb EPROM (add only) UniqueWare"},
    {0x8F, "DS2506-UNW/DS1986U - 64Kb EPROM (add only) UniqueWare"},
    {0xFF, "LCD"},
}};

} // namespace

std::span<const FamilyEntry> FamilyTable()
{
    return kFamilies;
}

std::string_view FamilyDescription(std::uint8_t family)
{
    const auto it = std::ranges::find(kFamilies, family, &FamilyEntry::family);
    if (it == kFamilies.end())
        return "Unknown Device";
    return it->description;
}

} // namespace wb
