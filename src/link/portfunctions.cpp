#include "link/portfunctions.h"

#include "link/adapter_commands.h"
#include "link/clock.h"
#include "link/link_trace.h"
#include "link/serial_port_device.h"
#include "model/messages.h"

#include <algorithm>
#include <cctype>

namespace wb {

namespace {

constexpr MessageId MsgPortNotAvailable = 2;
constexpr MessageId MsgGatewayConfigurationError = 8;

std::unique_ptr<PortDevice> PortHandle; // empty: no connection
PortOpener portOpener;

} // namespace

bool PortIsOpen()
{
    return PortHandle != nullptr;
}

void OpenPort(const std::string& deviceName)
{
    PortHandle.reset();
    if (deviceName.empty() || deviceName.size() > static_cast<std::size_t>(MaxPortNameLength)) {
        SendMsg(MsgPortNotAvailable);
        return;
    }
    PortOpenResult opened = portOpener ? portOpener(deviceName) : OpenSerialPort(deviceName);
    if (!opened.device) {
        SendMsg(opened.failureMessage ? opened.failureMessage : MsgPortNotAvailable);
        return;
    }
    PortHandle = std::move(opened.device);
    if (!SendPacket(CmdConfigure())) {
        SendMsg(MsgGatewayConfigurationError);
        PortHandle.reset();
    }
}

void ClosePort()
{
    PortHandle.reset();
}

bool SendPacket(GatewayPacket packet)
{
    if (!PortHandle)
        return false;
    const int length = std::clamp(packet.length, 0, static_cast<std::int32_t>(packet.data.size()));
    TraceLinkPacket(packet.data.data(), length);
    return PortHandle->Write(packet.data.data(), length, WriteTimeoutMs);
}

void ReceivePacket(GatewayPacket& packet)
{
    packet.length = 0;
    if (!PortHandle) {
        TraceLinkReply(nullptr, 0);
        return;
    }
    for (int poll = 0; poll < ReplyPolls; ++poll) {
        const int waiting = PortHandle->BytesWaiting();
        if (waiting > 0) {
            const int take = std::min(waiting, static_cast<int>(packet.data.size()));
            packet.length = PortHandle->Read(packet.data.data(), take);
            TraceLinkReply(packet.data.data(), packet.length);
            return;
        }
        Pause(1);
    }
    TraceLinkReply(nullptr, 0);
}

RunEnd ReadRun(std::uint32_t count, const std::function<bool(std::uint32_t, std::uint8_t)>& each)
{
    for (std::uint32_t j = 0; j < count; ++j) {
        if (!SendPacket(CmdReadByte()))
            return RunEnd::SendFailed;
        Pause(1);
        GatewayPacket reply;
        ReceivePacket(reply);
        if (reply.length == 0)
            return RunEnd::NoReply;
        if (!each(j, reply.data[0]))
            return RunEnd::Stopped;
    }
    return RunEnd::Done;
}

RunEnd WriteRun(std::uint32_t count, const std::function<std::uint8_t(std::uint32_t)>& byteAt,
                const std::function<bool(std::uint32_t)>& each)
{
    for (std::uint32_t j = 0; j < count; ++j) {
        if (!SendPacket(CmdWriteByte(byteAt(j))))
            return RunEnd::SendFailed;
        if (!each(j))
            return RunEnd::Stopped;
    }
    return RunEnd::Done;
}

std::string PortDeviceName(const std::string& portText)
{
    if (portText.size() > 3 && portText.size() <= 6 && portText.compare(0, 3, "COM") == 0 &&
        std::all_of(portText.begin() + 3, portText.end(), [](unsigned char c) { return std::isdigit(c); })) {
        const int n = std::stoi(portText.substr(3));
        if (n >= 1 && n <= 256) {
#ifdef _WIN32
            return "\\\\.\\" + portText;
#else
            return "/dev/ttyS" + std::to_string(n - 1);
#endif
        }
    }
    return portText;
}

void SetPortOpener(PortOpener opener)
{
    portOpener = std::move(opener);
}

void ResetPortState()
{
    PortHandle.reset();
    portOpener = nullptr;
}

} // namespace wb
