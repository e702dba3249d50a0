#pragma once
// Wirebench's link on the in-process simulator: a virtual clock installed as the program's
// clock, a simulated bus behind the gateway, passive and DS2480B front ends, and a port opener
// that connects the port names "SIM", "SIM-PASSIVE" and "SIM-DS2480B" to them. The chips see
// the time the program's pauses make.
#include "bus.h"
#include "chips/registry.h"
#include "config.h"
#include "ds2480b.h"
#include "gateway.h"
#include "link/clock.h"
#include "link/portfunctions.h"
#include "passive.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace wbtest {

inline const std::string kSimPort = "SIM";               // the gateway front end
inline const std::string kSimPassivePort = "SIM-PASSIVE"; // the passive front end, on the same bus
inline const std::string kSimDs2480bPort = "SIM-DS2480B"; // and the DS2480B

class HostTimeForSim final : public sim::Clock {
public:
    std::int64_t nowUs() const override { return wb::CurrentClock().NowUs(); }
};

// The in-process front ends behind the link's transport face. Their replies are there at once;
// a wait for a reply that is not there lets the virtual time run out.
template <class FrontEnd>
class SimTransport : public wb::Transport {
public:
    explicit SimTransport(FrontEnd& frontEnd, int baud = 115200) : frontEnd_(frontEnd), baud_(baud) {}
    bool Write(const std::uint8_t* data, int length, int) override
    {
        if (frontEnd_.vanished())
            return false;
        Deliver(std::span<const std::uint8_t>(data, static_cast<std::size_t>(length)));
        return true;
    }
    int BytesWaiting() override { return frontEnd_.vanished() ? 0 : static_cast<int>(frontEnd_.pending()); }
    int Read(std::uint8_t* data, int maxLength) override
    {
        return static_cast<int>(frontEnd_.read(std::span<std::uint8_t>(data, static_cast<std::size_t>(maxLength))));
    }
    bool WaitForBytes(int timeoutMs) override
    {
        if (BytesWaiting() > 0)
            return true;
        wb::CurrentClock().Pause(timeoutMs);
        return false;
    }
    bool SetBaudRate(int baud) override
    {
        baud_ = baud;
        return true;
    }
    void DiscardInput() override
    {
        std::vector<std::uint8_t> drop(frontEnd_.pending());
        frontEnd_.read(drop);
    }

protected:
    virtual void Deliver(std::span<const std::uint8_t> bytes) = 0;
    FrontEnd& frontEnd_;
    int baud_;
};

class SimPortDevice final : public SimTransport<sim::GatewayFrontEnd> {
public:
    using SimTransport::SimTransport;

private:
    void Deliver(std::span<const std::uint8_t> bytes) override { frontEnd_.write(bytes); }
};

class SimPassiveDevice final : public SimTransport<sim::PassiveFrontEnd> {
public:
    using SimTransport::SimTransport;

private:
    void Deliver(std::span<const std::uint8_t> bytes) override { frontEnd_.write(bytes, baud_); }
};

class SimDs2480bDevice final : public SimTransport<sim::Ds2480bFrontEnd> {
public:
    // The adapter lives on the port's control lines: opening the port powers it up.
    SimDs2480bDevice(sim::Ds2480bFrontEnd& chip, int baud) : SimTransport(chip, baud) { chip.powerUp(); }

private:
    void Deliver(std::span<const std::uint8_t> bytes) override { frontEnd_.write(bytes, baud_); }
};

class SimBench {
public:
    SimBench()
    {
        wb::SetClock(&clock);
        wb::SetPortOpener([this](const std::string& name, const wb::LineSettings& line) -> wb::PortOpenResult {
            if (name == kSimPort)
                return {std::make_unique<SimPortDevice>(gateway), 0, {}};
            if (name == kSimPassivePort)
                return {std::make_unique<SimPassiveDevice>(passive, line.baud), 0, {}};
            if (name == kSimDs2480bPort)
                return {std::make_unique<SimDs2480bDevice>(ds2480b, line.baud), 0, {}};
            return {nullptr, 2, "no such simulated port"};
        });
    }
    ~SimBench()
    {
        wb::ResetPortState();
        wb::SetClock(nullptr);
    }
    SimBench(const SimBench&) = delete;
    SimBench& operator=(const SimBench&) = delete;

    // The program's real clock instead of the virtual one: pauses take their time, as on a
    // real display with a real adapter.
    void useRealTime() { wb::SetClock(nullptr); }

    sim::Device& add(const sim::Rom& rom) { return addDevice(sim::makeDevice(rom, sim::NoOptions())); }
    sim::Device& addDevice(std::unique_ptr<sim::Device> device)
    {
        sim::Device& ref = *device;
        bus.attach(std::move(device));
        return ref;
    }
    void loadDemoBus()
    {
        auto loaded = sim::loadBusConfig(WIREBENCH_DEMO_BUS);
        for (auto& d : loaded.devices)
            bus.attach(std::move(d));
    }

    wb::VirtualClock clock;
    HostTimeForSim simClock;
    sim::Bus bus{simClock};
    sim::GatewayFrontEnd gateway{bus};
    sim::PassiveFrontEnd passive{bus};
    sim::Ds2480bFrontEnd ds2480b{bus};
};

} // namespace wbtest
