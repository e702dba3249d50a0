// "Scan 1-Wire Bus" over eight devices through wirebench-sim on a pty, against its pacing floor.
#include "pacing.h"

#include "bus/wirefunctions.h"

#include <fstream>

namespace {

std::string EightDeviceBus()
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

void BM_ScanEightDevices(benchmark::State& state)
{
    benchsupport::RunAgainstFloor(state, EightDeviceBus(), [] {}, [] { benchmark::DoNotOptimize(wb::ScanBus()); });
}
BENCHMARK(BM_ScanEightDevices)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
