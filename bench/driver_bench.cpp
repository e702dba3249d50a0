// Chip operations through wirebench-sim on a pty with the real clock, against their pacing
// floor: the time the protocol's own pauses make each one wait.
#include "pacing.h"

#include "drivers/ds18b20.h"
#include "drivers/ds1963l.h"
#include "drivers/ds1991.h"
#include "drivers/ds1992.h"
#include "drivers/ds2405.h"
#include "drivers/ds2431.h"
#include "model/chipfunctions.h"
#include "model/hexview.h"

#include <algorithm>

namespace {

// Addresses the demo bus's device of this family and selects its chip type.
std::function<void()> Prepare(std::uint8_t family)
{
    return [family] {
        const auto loaded = sim::loadBusConfig(WIREBENCH_DEMO_BUS);
        for (const auto& d : loaded.devices)
            if (d->family() == family)
                std::copy(d->rom().begin(), d->rom().end(), wb::SelectedRom.begin());
        wb::SelectChip(family);
        wb::PrepareAreas(family);
    };
}

void Run(benchmark::State& state, std::uint8_t family, std::function<void()> op)
{
    benchsupport::RunAgainstFloor(state, WIREBENCH_DEMO_BUS, Prepare(family), std::move(op));
}

void BM_Ds2431ReadMemory(benchmark::State& state)
{
    Run(state, 0x2D, [] { wb::Ds2431ReadMemory(0, wb::Area(1)->length, 1); });
}
void BM_Ds1996ReadMemory(benchmark::State& state)
{
    Run(state, 0x0C, [] { wb::Ds1992ReadMemory(0); });
}
void BM_Ds1996FourPageWrite(benchmark::State& state)
{
    Run(state, 0x0C, [] {
        for (std::uint16_t page = 0; page < 4; ++page) {
            wb::Ds1992WriteScratchpad(static_cast<std::uint16_t>(page * 32), 32, 1);
            const wb::OpResult read = wb::Ds1992ReadScratchpad();
            wb::Ds1992CopyScratchpad(std::uint32_t{read.value[0]} | std::uint32_t{read.value[1]} << 8 |
                                     std::uint32_t{read.value[2]} << 16);
        }
    });
}
void BM_Ds1963lReadWithCounters(benchmark::State& state)
{
    Run(state, 0x1A, [] { wb::Ds1963lReadMemoryCounters(0); });
}
void BM_Ds18b20ReadScratchpad(benchmark::State& state)
{
    Run(state, 0x28, [] { wb::Ds18b20ReadScratchpad(); });
}
void BM_Ds2405ReadState(benchmark::State& state)
{
    Run(state, 0x05, [] { wb::Ds2405ReadState(); });
}
void BM_Ds1991ReadSubkey(benchmark::State& state)
{
    Run(state, 0x02, [] { wb::Ds1991ReadSubkey(1); });
}

BENCHMARK(BM_Ds2431ReadMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Ds1996ReadMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Ds1996FourPageWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_Ds1963lReadWithCounters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_Ds18b20ReadScratchpad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Ds2405ReadState)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Ds1991ReadSubkey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
