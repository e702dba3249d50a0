#include "pty_port.h"

#include "clock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

int baudOf(speed_t speed)
{
    switch (speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
    }
}

int dataBitsOf(tcflag_t cflag)
{
    switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
    }
}

} // namespace

PtyPort::PtyPort(const std::filesystem::path& link) : link_(link)
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error(std::string("cannot open a pseudo-terminal: ") + std::strerror(errno));
    slaveName_ = ptsname(master_);
    slave_ = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0)
        throw std::runtime_error("cannot open " + slaveName_ + ": " + std::strerror(errno));
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    cfsetspeed(&raw, B115200);
    tcsetattr(slave_, TCSANOW, &raw);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

    // Our own open of the slave is behind us: from now on an open is the host's.
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0 && inotify_add_watch(watch_, slaveName_.c_str(), IN_OPEN) < 0) {
        ::close(watch_);
        watch_ = -1;
    }

    std::error_code ec;
    std::filesystem::create_directories(link_.parent_path(), ec);
    std::filesystem::remove(link_, ec);
    std::filesystem::create_symlink(slaveName_, link_, ec);
    if (ec)
        throw std::runtime_error("cannot link " + link_.string() + " to " + slaveName_ + ": " + ec.message());
}

PtyPort::~PtyPort()
{
    if (reader_.joinable()) {
        stopReader_ = true;
        const std::uint64_t one = 1;
        (void)!::write(readerStop_, &one, sizeof one);
        reader_.join();
    }
    if (readerEvents_ >= 0)
        ::close(readerEvents_);
    if (readerStop_ >= 0)
        ::close(readerStop_);
    if (watch_ >= 0)
        ::close(watch_);
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    std::error_code ec;
    std::filesystem::remove(link_, ec);
}

LineSettings PtyPort::hostLine() const
{
    LineSettings line;
    termios t{};
    if (tcgetattr(master_, &t) != 0)
        return line;
    line.baud = baudOf(cfgetospeed(&t));
    line.dataBits = dataBitsOf(t.c_cflag);
    line.parity = (t.c_cflag & PARENB) != 0;
    line.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    return line;
}

int PtyPort::takeOpens()
{
    if (watch_ < 0)
        return 0;
    int opens = 0;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = ::read(watch_, buf, sizeof buf);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            if (e->mask & IN_OPEN)
                ++opens;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    return opens;
}

void PtyPort::startReader()
{
    readerEvents_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    readerStop_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (readerEvents_ < 0 || readerStop_ < 0)
        throw std::runtime_error(std::string("cannot create an event descriptor: ") + std::strerror(errno));
    reader_ = std::thread([this] { readerLoop(); });
    sched_param param{};
    param.sched_priority = 1;
    readerRealTime_ = pthread_setschedparam(reader_.native_handle(), SCHED_FIFO, &param) == 0;
}

std::vector<PtyPort::Chunk> PtyPort::takeChunks()
{
    std::uint64_t count = 0;
    (void)!::read(readerEvents_, &count, sizeof count);
    std::lock_guard lock(chunksMutex_);
    return std::exchange(chunks_, {});
}

void PtyPort::readerLoop()
{
    LineSettings before = hostLine();
    std::uint8_t buf[4096];
    while (!stopReader_) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {readerStop_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (!(fds[0].revents & POLLIN))
            continue;
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            continue;
        const std::int64_t atNs = steadyWallNs();
        const LineSettings after = hostLine();
        {
            std::lock_guard lock(chunksMutex_);
            chunks_.push_back({std::vector<std::uint8_t>(buf, buf + n), atNs, before, after});
        }
        before = after;
        const std::uint64_t one = 1;
        (void)!::write(readerEvents_, &one, sizeof one);
    }
}

bool PtyPort::writeAll(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(master_, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                pollfd p{master_, POLLOUT, 0};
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

} // namespace sim
