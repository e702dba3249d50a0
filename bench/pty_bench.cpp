// wirebench-sim's answer time through a real pseudo-terminal: from writing a read-byte packet
// to having its reply, which must stay far below the 1 ms pacing of every packet.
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

extern char** environ;

namespace {

namespace fs = std::filesystem;

class SimOnPty {
public:
    SimOnPty()
    {
        dir_ = fs::temp_directory_path() / ("wb-bench-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        link_ = (dir_ / "port").string();
        const std::string state = (dir_ / "state.json").string();
        std::vector<std::string> args{WIREBENCH_SIM_BIN, "--link", link_, "--config", WIREBENCH_DEMO_BUS, "--state", state};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 500 && !fs::exists(link_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        fd_ = ::open(link_.c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        tcgetattr(fd_, &t);
        cfmakeraw(&t);
        cfsetspeed(&t, B115200);
        t.c_cflag |= CSTOPB;
        tcsetattr(fd_, TCSANOW, &t);
        tcflush(fd_, TCIOFLUSH);
    }
    ~SimOnPty()
    {
        if (fd_ >= 0)
            ::close(fd_);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        fs::remove_all(dir_);
    }
    bool ok() const { return fd_ >= 0; }
    void send(const unsigned char* bytes, std::size_t n) { (void)!::write(fd_, bytes, n); }
    bool receive(unsigned char& byte)
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            return false;
        return ::read(fd_, &byte, 1) == 1;
    }

private:
    fs::path dir_;
    std::string link_;
    pid_t pid_ = 0;
    int fd_ = -1;
};

void BM_PtyReadPacketAnswer(benchmark::State& state)
{
    SimOnPty sim;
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
