#pragma once
// The bus search: every device on the bus by the 1-Wire Search ROM procedure, each ROM code
// checked with CRC8, listed with the description of its family code.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace wb {

struct DeviceRow {
    std::string number;      // "1", "2", ...
    std::string rom;         // "28 FF 12 34 56 78 9A F4 " (each byte and a space)
    std::string description; // FamilyDescription of the first byte
};

// The device list of the last search; kept until the next search starts.
const std::vector<DeviceRow>& DeviceList();

// Runs the search with its progress window. Returns the number of devices listed. Any failed
// exchange (message 11), a bit pair no device can give (12) or a CRC error (14) ends it with
// Disconnect; the devices listed before stay listed. A cancel ends it between two exchanges
// with a reset and message 115, the connection kept.
int ScanBus();

std::string RomText(const std::array<std::uint8_t, 8>& rom);

// Empties the list: one call resets this unit for a test.
void ResetDeviceList();

} // namespace wb
