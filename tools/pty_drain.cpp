// Gives a host program's pseudo-terminal the drain semantics of a real serial port.
//
// On a UART, tcdrain() returns once the characters written have left the wire, so a tcflush()
// right after it discards nothing that was meant to be sent. On a pty, tcdrain() returns at
// once, and a flush of the host's output discards whatever the simulator on the other side has
// not read yet. Host programs that send a command needing no response and then flush (owserver
// does so with the DS2480B's mode switches) lose characters there that hardware always gets.
//
// Preloaded into such a host (LD_PRELOAD), write() to a pty slave notes when the characters
// would be through the line at the port's settings, and tcdrain() waits until then. Nothing
// else changes: the bytes the host sends and when it sends them are its own.
#include <atomic>
#include <cstdint>
#include <ctime>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kMaxFd = 4096;
std::atomic<std::int64_t> lineFreeNs[kMaxFd]; // monotonic time the characters written are through

std::int64_t monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool isPtySlave(int fd)
{
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143; // the Unix98 pty slaves
}

// Nanoseconds one character takes at the port's settings; 0 when they cannot be read.
std::int64_t characterNs(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return 0;
    long baud = 0;
    switch (cfgetospeed(&t)) {
    case B1200: baud = 1200; break;
    case B2400: baud = 2400; break;
    case B4800: baud = 4800; break;
    case B9600: baud = 9600; break;
    case B19200: baud = 19200; break;
    case B38400: baud = 38400; break;
    case B57600: baud = 57600; break;
    case B115200: baud = 115200; break;
    case B230400: baud = 230400; break;
    default: return 0;
    }
    int bits = 1 + ((t.c_cflag & PARENB) ? 1 : 0) + ((t.c_cflag & CSTOPB) ? 2 : 1);
    switch (t.c_cflag & CSIZE) {
    case CS5: bits += 5; break;
    case CS6: bits += 6; break;
    case CS7: bits += 7; break;
    default: bits += 8; break;
    }
    return bits * 1'000'000'000LL / baud;
}

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t count)
{
    static const auto realWrite = next<ssize_t (*)(int, const void*, size_t)>("write");
    const ssize_t written = realWrite(fd, buf, count);
    if (written > 0 && fd >= 0 && fd < kMaxFd && isPtySlave(fd)) {
        const std::int64_t each = characterNs(fd);
        const std::int64_t now = monotonicNs();
        std::int64_t free = lineFreeNs[fd].load();
        std::int64_t later;
        do {
            later = (free > now ? free : now) + written * each;
        } while (!lineFreeNs[fd].compare_exchange_weak(free, later));
    }
    return written;
}

extern "C" int tcdrain(int fd)
{
    static const auto realDrain = next<int (*)(int)>("tcdrain");
    const int result = realDrain(fd);
    if (fd >= 0 && fd < kMaxFd) {
        const std::int64_t until = lineFreeNs[fd].load();
        if (until > monotonicNs()) {
            timespec t{static_cast<time_t>(until / 1'000'000'000), static_cast<long>(until % 1'000'000'000)};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
            }
        }
    }
    return result;
}
