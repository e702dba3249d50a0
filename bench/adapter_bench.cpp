// The adapters through wirebench-sim keeping real time, against the wire floor: the time the
// simulator's timing model needs for the same bytes (wire_ratio). The DS2480B and the passive
// adapter stream what the wire allows; the gateway's fast reads wait for each reply instead of
// pausing, and its speed-up is taken against the normal pacing's own floor, which that
// pacing can never beat.
#include "eight_device_bus.h"
#include "pacing.h"

#include "bus/wirefunctions.h"
#include "drivers/ds1992.h"
#include "model/chipfunctions.h"
#include "model/hexview.h"

#include <algorithm>

namespace {

using benchsupport::EightDeviceBus;
using wb::AdapterKind;

void SelectDs1996()
{
    for (const auto& d : sim::loadBusConfig(EightDeviceBus()).devices)
        if (d->family() == 0x0C)
            std::copy(d->rom().begin(), d->rom().end(), wb::SelectedRom.begin());
    wb::SelectChip(0x0C);
    wb::PrepareAreas(0x0C);
}

void ReadDs1996()
{
    wb::Ds1992ReadMemory(0);
}

void Scan(benchmark::State& state, AdapterKind adapter)
{
    benchsupport::RunOnSimulator(state, EightDeviceBus(), {adapter, false}, [] {}, [&state] {
        if (wb::ScanBus() != 8)
            state.SkipWithError("the search did not list the eight devices");
    });
}

void Read(benchmark::State& state, AdapterKind adapter)
{
    benchsupport::RunOnSimulator(state, EightDeviceBus(), {adapter, false}, SelectDs1996, ReadDs1996);
}

void BM_Ds2480bScan(benchmark::State& state) { Scan(state, AdapterKind::Ds2480b); }
void BM_PassiveScan(benchmark::State& state) { Scan(state, AdapterKind::Passive); }
void BM_Ds2480bDs1996Read(benchmark::State& state) { Read(state, AdapterKind::Ds2480b); }
void BM_PassiveDs1996Read(benchmark::State& state) { Read(state, AdapterKind::Passive); }

void BM_GatewayFastReadsDs1996Read(benchmark::State& state)
{
    const double normalFloorMs = benchsupport::PacingFloorMs(EightDeviceBus(), SelectDs1996, ReadDs1996);
    const double wallMs =
        benchsupport::RunOnSimulator(state, EightDeviceBus(), {AdapterKind::Gateway, true}, SelectDs1996, ReadDs1996);
    if (wallMs > 0)
        state.counters["speedup_vs_normal_floor"] = normalFloorMs / wallMs;
}

BENCHMARK(BM_Ds2480bScan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PassiveScan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Ds2480bDs1996Read)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PassiveDs1996Read)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GatewayFastReadsDs1996Read)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
