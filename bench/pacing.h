#pragma once
// Measuring a bus operation against its pacing floor: the same operation is run once on the
// in-process simulator with the virtual clock, whose trace sums the pauses the protocol makes
// it wait, and then through wirebench-sim on a real pty with the real clock. The ratio of the
// two is what the program's own overhead costs.
#include "sim_on_pty.h"
#include "support/sim_bench.h"

#include "link/link_trace.h"
#include "link/portfunctions.h"
#include "model/messages.h"
#include "model/ui_hooks.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

namespace benchsupport {

// The pauses of op on the virtual clock, in milliseconds.
inline double PacingFloorMs(const std::string& config, const std::function<void()>& prepare,
                            const std::function<void()>& op)
{
    wbtest::SimBench bench;
    auto loaded = sim::loadBusConfig(config);
    for (auto& d : loaded.devices)
        bench.bus.attach(std::move(d));
    wb::OpenPort(wbtest::kSimPort);
    prepare();
    wb::LinkTrace trace;
    wb::SetLinkTrace(&trace);
    op();
    wb::SetLinkTrace(nullptr);
    wb::ClosePort();
    return static_cast<double>(wb::PacingFloorMs(trace));
}

// Runs op through wirebench-sim on a pty with the real clock, once per benchmark iteration,
// and reports the wall time per run and floor_ratio.
inline void RunAgainstFloor(benchmark::State& state, const std::string& config, const std::function<void()>& prepare,
                            const std::function<void()>& op)
{
    wb::SetLogSink(nullptr);
    wb::ResetUiHooks();
    wb::SetDisconnectHook([] { wb::ClosePort(); });
    const double floorMs = PacingFloorMs(config, prepare, op);
    SimOnPty sim(config, false);
    wb::OpenPort(sim.link());
    if (!wb::PortIsOpen()) {
        state.SkipWithError("cannot open the simulator's port");
        return;
    }
    prepare();
    double totalMs = 0;
    wb::LinkTrace realTrace;
    wb::SetLinkTrace(&realTrace);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        op();
        const auto t1 = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        totalMs += ms;
        state.SetIterationTime(ms / 1000.0);
        if (!wb::PortIsOpen()) {
            state.SkipWithError("the operation failed");
            break;
        }
    }
    wb::SetLinkTrace(nullptr);
    wb::ClosePort();
    wb::ResetUiHooks();
    const double runs = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorMs;
    // Pauses taken on the real link beyond the floor: replies that were not there at the first poll.
    state.counters["paused_ms"] = runs > 0 ? static_cast<double>(wb::PacingFloorMs(realTrace)) / runs : 0;
    state.counters["floor_ratio"] = runs > 0 ? totalMs / runs / floorMs : 0;
}

} // namespace benchsupport
