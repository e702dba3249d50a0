#pragma once
// The open port as the packet exchange sees it: a write that completes or fails, a count of
// received bytes waiting, and a read of some of them. The real one is a serial port; tests put
// the in-process simulator behind the same face.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace wb {

class PortDevice {
public:
    virtual ~PortDevice() = default;
    // Writes all bytes, waiting at most timeoutMs for them to leave; false on any failure.
    virtual bool Write(const std::uint8_t* data, int length, int timeoutMs) = 0;
    // Bytes received and waiting to be read (any line error is cleared, as a poll does).
    virtual int BytesWaiting() = 0;
    // Takes at most maxLength waiting bytes; returns how many.
    virtual int Read(std::uint8_t* data, int maxLength) = 0;
};

// Opening a port: the device, or nothing with the message id of the failure.
struct PortOpenResult {
    std::unique_ptr<PortDevice> device;
    std::uint32_t failureMessage = 0;
};
using PortOpener = std::function<PortOpenResult(const std::string& deviceName)>;

} // namespace wb
