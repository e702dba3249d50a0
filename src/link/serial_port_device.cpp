#include "link/serial_port_device.h"

#include <QSerialPort>

#include <filesystem>
#include <memory>
#include <system_error>

namespace wb {

namespace {

constexpr std::uint32_t MsgPortNotAvailable = 2;
constexpr std::uint32_t MsgSetParametersFailed = 7;

class SerialPortDevice final : public PortDevice {
public:
    explicit SerialPortDevice(std::unique_ptr<QSerialPort> port) : port_(std::move(port)) {}

    bool Write(const std::uint8_t* data, int length, int timeoutMs) override
    {
        if (port_->write(reinterpret_cast<const char*>(data), length) != length)
            return false;
        while (port_->bytesToWrite() > 0)
            if (!port_->waitForBytesWritten(timeoutMs))
                return false;
        return port_->error() == QSerialPort::NoError;
    }

    int BytesWaiting() override
    {
        // Pulls whatever the driver holds into the port's buffer without blocking; a line
        // error is cleared here as every poll clears it.
        port_->waitForReadyRead(0);
        if (port_->error() != QSerialPort::NoError && port_->error() != QSerialPort::TimeoutError &&
            port_->error() != QSerialPort::ResourceError)
            port_->clearError();
        if (port_->error() == QSerialPort::TimeoutError)
            port_->clearError();
        return static_cast<int>(port_->bytesAvailable());
    }

    int Read(std::uint8_t* data, int maxLength) override
    {
        const auto n = port_->read(reinterpret_cast<char*>(data), maxLength);
        return n < 0 ? 0 : static_cast<int>(n);
    }

private:
    std::unique_ptr<QSerialPort> port_;
};

} // namespace

bool IsPseudoTerminal(const std::string& deviceName)
{
    std::error_code ec;
    const auto real = std::filesystem::canonical(deviceName, ec);
    return !ec && real.string().rfind("/dev/pts/", 0) == 0;
}

PortOpenResult OpenSerialPort(const std::string& deviceName)
{
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(QString::fromStdString(deviceName));
    if (!port->open(QIODevice::ReadWrite))
        return {nullptr, MsgPortNotAvailable};

    const bool lineSet = port->setBaudRate(QSerialPort::Baud115200) && port->setDataBits(QSerialPort::Data8) &&
                         port->setParity(QSerialPort::NoParity) && port->setStopBits(QSerialPort::TwoStop) &&
                         port->setFlowControl(QSerialPort::NoFlowControl);
    if (!lineSet)
        return {nullptr, MsgSetParametersFailed};

    const bool linesHeldOff = port->setDataTerminalReady(false) & port->setRequestToSend(false);
    if (!linesHeldOff) {
        if (!IsPseudoTerminal(deviceName))
            return {nullptr, MsgSetParametersFailed};
        port->clearError();
    }
    port->clear(QSerialPort::AllDirections);
    port->clearError();
    return {std::make_unique<SerialPortDevice>(std::move(port)), 0};
}

} // namespace wb
