#pragma once
// The pseudo-terminal wirebench-sim serves: the master side the simulator reads and writes, the
// slave side a host opens like a serial port, and what the master can learn of the host's side
// (its line settings, and when it opens the port).
#include "serial_line.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class PtyPort {
public:
    // Opens a pty and links `link` to its slave; throws std::runtime_error saying what failed.
    explicit PtyPort(const std::filesystem::path& link);
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    int master() const { return master_; }
    const std::string& slaveName() const { return slaveName_; }

    // The host's line settings as it set them on its side (the master sees the slave's termios).
    LineSettings hostLine() const;

    // A descriptor that becomes readable when a host opens the port; takeOpens() counts them.
    int openWatch() const { return watch_; }
    int takeOpens();

    // Writes everything, waiting while the pty is full; false when the port is gone.
    bool writeAll(const std::uint8_t* data, std::size_t size);

    // What the host wrote, taken off the pty by a thread of its own the moment it is there. On
    // a real UART a host's tcdrain() waits until its characters are on the wire; on a pty it
    // returns at once, and a flush the host does next discards whatever the master has not read
    // yet. The reader runs at real-time priority where the system allows it.
    struct Chunk {
        std::vector<std::uint8_t> bytes;
        std::int64_t atNs;   // when it was read, wall clock
        LineSettings before; // the host's settings when the previous chunk was read
        LineSettings after;  // and right after this one
    };
    void startReader();
    bool readerRealTime() const { return readerRealTime_; }
    int readerEvents() const { return readerEvents_; } // readable while chunks wait
    std::vector<Chunk> takeChunks();

private:
    void readerLoop();

    std::filesystem::path link_;
    std::string slaveName_;
    int master_ = -1;
    int slave_ = -1; // held open so that the master never reads EIO while the host reopens
    int watch_ = -1;

    std::thread reader_;
    std::atomic<bool> stopReader_{false};
    int readerEvents_ = -1; // eventfd
    int readerStop_ = -1;   // eventfd
    bool readerRealTime_ = false;
    std::mutex chunksMutex_;
    std::vector<Chunk> chunks_;
};

} // namespace sim
