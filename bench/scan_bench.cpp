// "Scan 1-Wire Bus" over eight devices through wirebench-sim on a pty, against its pacing floor.
#include "eight_device_bus.h"
#include "pacing.h"

#include "bus/wirefunctions.h"

namespace {

void BM_ScanEightDevices(benchmark::State& state)
{
    benchsupport::RunAgainstFloor(state, benchsupport::EightDeviceBus(), [] {},
                                  [] { benchmark::DoNotOptimize(wb::ScanBus()); });
}
BENCHMARK(BM_ScanEightDevices)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
