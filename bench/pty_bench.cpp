// wirebench-sim's answer time through a real pseudo-terminal: from writing a read-byte packet
// to having its reply, which must stay far below the 1 ms pacing of every packet.
#include "sim_on_pty.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>


namespace {

namespace fs = std::filesystem;

void BM_PtyReadPacketAnswer(benchmark::State& state)
{
    // The simulator answering at once: what is measured is its own answer time, not the wire.
    benchsupport::SimOnPty sim(WIREBENCH_DEMO_BUS, true, {"--timing", "instant"});
    if (!sim.ok()) {
        state.SkipWithError("wirebench-sim did not start");
        return;
    }
    // Select the first thermometer of the demo bus and read its scratchpad over and over.
    const unsigned char setup[] = {0x0A, 0x08, 0x03, 0x60, 0x61, 0xCC, 0x61, 0xBE};
    sim.send(setup, sizeof setup);
    std::vector<double> samples;
    const unsigned char read = 0x62;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        sim.send(&read, 1);
        unsigned char reply = 0;
        if (!sim.receive(reply)) {
            state.SkipWithError("no reply");
            break;
        }
        const auto t1 = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        state.counters["median_us"] = samples[samples.size() / 2];
        state.counters["p99_us"] = samples[samples.size() * 99 / 100];
    }
}
BENCHMARK(BM_PtyReadPacketAnswer)->UseManualTime()->Iterations(5000);

} // namespace
