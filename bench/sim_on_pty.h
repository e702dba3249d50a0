#pragma once
// wirebench-sim started as a child process on a private link path, for the benchmarks that go
// through a real pseudo-terminal.
#include "support/control_line.h"

#include <chrono>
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

namespace benchsupport {

namespace fs = std::filesystem;

class SimOnPty {
public:
    // extra: more of wirebench-sim's options (an adapter, a timing); with a control socket the
    // simulator's own statistics can be asked (Control).
    explicit SimOnPty(const std::string& config = WIREBENCH_DEMO_BUS, bool openPort = true,
                      const std::vector<std::string>& extra = {}, bool control = false)
    {
        dir_ = fs::temp_directory_path() / ("wb-bench-" + std::to_string(getpid()) + "-" + std::to_string(serial_++));
        fs::create_directories(dir_);
        link_ = (dir_ / "port").string();
        const std::string state = (dir_ / "state.json").string();
        std::vector<std::string> args{WIREBENCH_SIM_BIN, "--link", link_, "--config", config, "--state", state};
        args.insert(args.end(), extra.begin(), extra.end());
        if (control) {
            control_ = (dir_ / "control").string();
            args.insert(args.end(), {"--control", control_});
        }
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 500 && (!fs::exists(link_) || (control && !fs::exists(control_))); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!openPort)
            return;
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
    const std::string& link() const { return link_; }
    fs::path dir() const { return dir_; }
    void send(const unsigned char* bytes, std::size_t n) { (void)!::write(fd_, bytes, n); }
    bool receive(unsigned char& byte)
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            return false;
        return ::read(fd_, &byte, 1) == 1;
    }

    // One command on the control socket and the line it answers (empty when none came).
    std::string Control(const std::string& command) const
    {
        return wbtest::ControlLine(control_, command).value_or("");
    }
    // The wire floor since the last "reset-stats", in milliseconds; negative when not known.
    double WireFloorMs() const
    {
        const std::string stats = Control("stats");
        const auto at = stats.find("wire_floor_us=");
        return at == std::string::npos ? -1 : std::stod(stats.substr(at + 14)) / 1000.0;
    }

private:
    fs::path dir_;
    std::string link_;
    std::string control_;
    pid_t pid_ = 0;
    int fd_ = -1;
    static inline int serial_ = 0;
};


} // namespace benchsupport
