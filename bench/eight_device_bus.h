#pragma once
// Eight devices of different families, a DS1996 among them: the bus of the search and read
// benchmarks. Written once to the temporary directory; returns its path.
#include <filesystem>
#include <fstream>
#include <string>

namespace benchsupport {

inline std::string EightDeviceBus()
{
    const std::string path = (std::filesystem::temp_directory_path() / "wb-bench-eight.json").string();
    std::ofstream out(path);
    out << R"({"devices": [
      {"type": "DS18B20", "serial": "000000000001"}, {"type": "DS18S20", "serial": "000000000002"},
      {"type": "DS2431",  "serial": "000000000003"}, {"type": "DS1996",  "serial": "000000000004"},
      {"type": "DS2405",  "serial": "000000000005"}, {"type": "DS2890",  "serial": "000000000006"},
      {"type": "DS1991",  "serial": "000000000007"}, {"family": "3B",    "serial": "000000000008"}]})";
    return path;
}

} // namespace benchsupport
