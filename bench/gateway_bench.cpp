// How fast the in-process gateway front end carries packets over the demo bus: the simulator
// must never be what limits Wirebench's timing.
#include "bus.h"
#include "clock.h"
#include "config.h"
#include "gateway.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A Match ROM transaction followed by reads, as the drivers do it: reset, 55h, eight ROM bytes,
// a function command, then byte reads. Counts packets, not bytes.
void BM_GatewayPacketRate(benchmark::State& state)
{
    sim::ManualClock clock;
    sim::Bus bus(clock);
    sim::LoadedBus loaded = sim::loadBusConfig(WIREBENCH_DEMO_BUS);
    for (auto& d : loaded.devices)
        bus.attach(std::move(d));
    sim::GatewayFrontEnd gateway(bus);
    const sim::Rom rom = bus.devices().empty() ? sim::Rom{} : bus.devices().front()->rom();

    std::vector<std::uint8_t> stream{0x60, 0x61, 0x55};
    for (auto b : rom) {
        stream.push_back(0x61);
        stream.push_back(b);
    }
    stream.insert(stream.end(), {0x61, 0xBE});
    for (int i = 0; i < 9; ++i)
        stream.push_back(0x62);
    const std::int64_t packetsPerRound = 1 + 1 + 8 + 1 + 9;

    std::uint8_t replies[64];
    for (auto _ : state) {
        gateway.write(stream);
        benchmark::DoNotOptimize(gateway.read(replies));
    }
    state.SetItemsProcessed(state.iterations() * packetsPerRound);
    state.counters["packets_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * packetsPerRound), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GatewayPacketRate);

// Search ROM over the whole demo bus: every device takes part in every slot.
void BM_GatewaySearchPackets(benchmark::State& state)
{
    sim::ManualClock clock;
    sim::Bus bus(clock);
    sim::LoadedBus loaded = sim::loadBusConfig(WIREBENCH_DEMO_BUS);
    for (auto& d : loaded.devices)
        bus.attach(std::move(d));
    sim::GatewayFrontEnd gateway(bus);
    std::vector<std::uint8_t> stream{0x60, 0x61, 0xF0};
    for (int j = 0; j < 64; ++j)
        stream.insert(stream.end(), {0x64, 0x64, 0x63, 0x00});
    const std::int64_t packetsPerRound = 2 + 64 * 3;
    std::uint8_t replies[256];
    for (auto _ : state) {
        gateway.write(stream);
        benchmark::DoNotOptimize(gateway.read(replies));
    }
    state.counters["packets_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * packetsPerRound), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GatewaySearchPackets);

} // namespace
