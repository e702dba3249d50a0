#pragma once
// The bus a simulator run serves, read from a JSON config, and the state file beside it that
// keeps what the chips would keep without power (EEPROM, battery-backed RAM, clocks).
//
// Config:
//   { "devices": [ { "type": "DS18B20", "serial": "00 00 0A 1B 2C 3D", "temperature": 21.5 },
//                  { "family": "3B", "serial": "01 02 03 04 05 06" },
//                  { "rom": "28 FF 12 34 56 78 9A F4" } ] }
// A device is named by "type", "family" or the first byte of "rom"; "rom" may hold all eight
// bytes (the CRC must be right) or the first seven (the CRC is computed). Every other field is
// the chip model's own; a field no model reads is an error, so a typo never goes unnoticed.
#include "bus.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LoadedBus {
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<std::string> warnings;
};

// Throws ConfigError whose text names the file and the field.
LoadedBus loadBusConfig(const std::filesystem::path& file);
LoadedBus parseBusConfig(const std::string& text, const std::string& fileName);
// One device given as the JSON object a config's "devices" array holds; errors name `where`.
std::unique_ptr<Device> parseDeviceConfig(const std::string& text, const std::string& where,
                                          std::vector<std::string>& warnings);

// "<config without .json>.state.json" beside the config.
std::filesystem::path statePathFor(const std::filesystem::path& config);

// Loads the saved state into the devices. A file that cannot be read or parsed is moved aside
// with a ".bad" suffix and a warning is returned; a missing file is not an error.
std::vector<std::string> loadState(const std::filesystem::path& file, const Bus& bus);
// Writes the state of every device: a temporary file in the same folder renamed over the old
// one, so a crash never leaves half a file. Returns false (and a reason) when it could not.
bool saveState(const std::filesystem::path& file, const Bus& bus, std::string* error = nullptr);

// Parses "0A 1B ff" or "0a1bff"; returns false on odd length or a non-hex character.
bool parseHexBytes(const std::string& text, std::vector<std::uint8_t>& out);
std::string hexBytes(const std::vector<std::uint8_t>& bytes); // "0A 1B FF"

} // namespace sim
