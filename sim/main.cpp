// wirebench-sim: the gateway adapter and a 1-Wire bus on a pseudo-terminal, so Wirebench (or a
// host tool for passive adapters) opens it like a serial port with hardware on it.
#include "bus.h"
#include "config.h"
#include "default_link.h"
#include "gateway.h"
#include "passive.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#ifndef WIREBENCH_DEMO_BUS
#define WIREBENCH_DEMO_BUS "sim/demo-bus.json"
#endif

namespace fs = std::filesystem;

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

const char* const kUsage =
    "usage: wirebench-sim [options]\n"
    "  --config FILE        bus description (JSON); default: the demo bus\n"
    "  --state FILE         where chip contents persist; default: beside the config\n"
    "  --link PATH          symlink to the port; default: $XDG_RUNTIME_DIR/wirebench-sim/port\n"
    "  --adapter KIND       gateway (default) or passive\n"
    "  --trace              print every packet and reply\n"
    "  --fault KIND[=N]     inject a fault; KIND is one of\n"
    "                         drop-reply=N   no reply to the Nth read packet\n"
    "                         corrupt-crc=N  the Nth CRC a chip sends is spoilt\n"
    "                         stray-byte=N   an unsolicited byte after the Nth packet\n"
    "                         vanish=N       the port disappears after the Nth packet\n"
    "                         empty-bus[=N]  no device answers (after the Nth packet)\n";

int usageError(const std::string& what)
{
    std::cerr << "wirebench-sim: " << what << "\n" << kUsage;
    return 2;
}

bool parseCount(const std::string& text, int& out)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoi(text);
    return out > 0;
}

bool parseFault(const std::string& spec, sim::FaultPlan& plan)
{
    const auto eq = spec.find('=');
    const std::string kind = spec.substr(0, eq);
    const std::string arg = eq == std::string::npos ? std::string() : spec.substr(eq + 1);
    int n = 0;
    if (kind == "empty-bus") {
        if (arg.empty()) {
            plan.emptyBusAfter = 0;
            return true;
        }
        if (!parseCount(arg, n))
            return false;
        plan.emptyBusAfter = n;
        return true;
    }
    if (!parseCount(arg, n))
        return false;
    if (kind == "drop-reply")
        plan.dropReplyAt = n;
    else if (kind == "corrupt-crc")
        plan.corruptCrcAt = n;
    else if (kind == "stray-byte")
        plan.strayByteAfter = n;
    else if (kind == "vanish")
        plan.vanishAfter = n;
    else
        return false;
    return true;
}

// Baud rate the host set on its side of the pty; 0 when it cannot be told.
int hostBaud(int master)
{
    termios t{};
    if (tcgetattr(master, &t) != 0)
        return sim::PassiveFrontEnd::UnknownBaud;
    switch (cfgetospeed(&t)) {
    case B9600: return 9600;
    case B19200: return 19200;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return sim::PassiveFrontEnd::UnknownBaud;
    }
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    fs::path config = WIREBENCH_DEMO_BUS;
    fs::path state;
    fs::path link = sim::defaultLink();
    bool passive = false;
    bool trace = false;
    sim::FaultPlan faults;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(std::string(name) + " needs a value");
            return argv[++i];
        };
        try {
            if (arg == "--config")
                config = value("--config");
            else if (arg == "--state")
                state = value("--state");
            else if (arg == "--link")
                link = value("--link");
            else if (arg == "--adapter") {
                const std::string kind = value("--adapter");
                if (kind == "passive")
                    passive = true;
                else if (kind != "gateway")
                    return usageError("unknown adapter \"" + kind + "\"");
            } else if (arg == "--trace")
                trace = true;
            else if (arg == "--fault") {
                const std::string spec = value("--fault");
                if (!parseFault(spec, faults))
                    return usageError("bad fault \"" + spec + "\"");
            } else if (arg == "--help" || arg == "-h") {
                std::cout << kUsage;
                return 0;
            } else
                return usageError("unknown option " + arg);
        } catch (const std::invalid_argument& e) {
            return usageError(e.what());
        }
    }
    if (state.empty())
        state = sim::statePathFor(config);

    sim::SystemClock clock;
    sim::Bus bus(clock);
    try {
        sim::LoadedBus loaded = sim::loadBusConfig(config);
        for (const auto& w : loaded.warnings)
            std::cerr << "wirebench-sim: warning: " << w << "\n";
        for (auto& d : loaded.devices)
            bus.attach(std::move(d));
    } catch (const sim::ConfigError& e) {
        std::cerr << "wirebench-sim: " << e.what() << "\n";
        return 2;
    }
    for (const auto& w : sim::loadState(state, bus))
        std::cerr << "wirebench-sim: warning: " << w << "\n";

    bool stateDirty = false;
    bus.setNvListener([&] { stateDirty = true; });
    auto flushState = [&] {
        if (!stateDirty)
            return;
        std::string error;
        if (!sim::saveState(state, bus, &error))
            std::cerr << "wirebench-sim: warning: state not saved: " << error << "\n";
        stateDirty = false;
    };

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::cerr << "wirebench-sim: cannot open a pseudo-terminal: " << std::strerror(errno) << "\n";
        return 1;
    }
    const std::string slaveName = ptsname(master);
    // Holding the slave open keeps the pty alive while the host closes and reopens the port.
    const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        std::cerr << "wirebench-sim: cannot open " << slaveName << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    cfsetspeed(&raw, B115200);
    tcsetattr(slave, TCSANOW, &raw);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    std::error_code ec;
    fs::create_directories(link.parent_path(), ec);
    fs::remove(link, ec);
    fs::create_symlink(slaveName, link, ec);
    if (ec) {
        std::cerr << "wirebench-sim: cannot link " << link << " to " << slaveName << ": " << ec.message() << "\n";
        return 1;
    }

    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    sim::GatewayFrontEnd gateway(bus);
    sim::PassiveFrontEnd passiveAdapter(bus);
    sim::TraceSink printer;
    if (trace)
        printer = [](std::string_view line) { std::cout << line << '\n'; };
    gateway.setTrace(printer);
    passiveAdapter.setTrace(printer);
    bus.setTrace(printer);
    if (passive)
        passiveAdapter.setFaults(faults);
    else
        gateway.setFaults(faults);

    std::cout << "wirebench-sim: " << (passive ? "passive adapter" : "gateway adapter") << " on " << link.string()
              << " (" << slaveName << "), " << bus.devices().size() << " devices from " << config.string()
              << ", state in " << state.string() << std::endl;
    if (trace)
        std::cout.setf(std::ios::unitbuf);

    std::uint8_t in[4096];
    std::uint8_t out[4096];
    bool vanished = false;
    while (!stopRequested && !vanished) {
        pollfd p{master, POLLIN, 0};
        const int ready = ::poll(&p, 1, 250);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0 || !(p.revents & POLLIN))
            continue;
        const ssize_t n = ::read(master, in, sizeof in);
        if (n <= 0)
            continue;
        std::size_t replies = 0;
        if (passive) {
            passiveAdapter.write(std::span<const std::uint8_t>(in, static_cast<std::size_t>(n)), hostBaud(master));
            replies = passiveAdapter.read(out);
            vanished = passiveAdapter.vanished();
        } else {
            gateway.write(std::span<const std::uint8_t>(in, static_cast<std::size_t>(n)));
            replies = gateway.read(out);
            vanished = gateway.vanished();
        }
        if (replies && !vanished)
            writeAll(master, out, replies);
        flushState();
    }

    flushState();
    ::close(slave);
    ::close(master);
    fs::remove(link, ec);
    if (vanished)
        std::cout << "wirebench-sim: the port vanished (fault injected)" << std::endl;
    return 0;
}
