#pragma once
// Wirebench's link on the in-process simulator: a virtual clock installed as the program's
// clock, a simulated bus behind the gateway front end, and a port opener that connects the
// port name "SIM" to it. The chips see the time the program's pauses make.
#include "bus.h"
#include "chips/registry.h"
#include "config.h"
#include "gateway.h"
#include "link/clock.h"
#include "link/portfunctions.h"

#include <memory>
#include <string>

namespace wbtest {

inline const std::string kSimPort = "SIM";

class HostTimeForSim final : public sim::Clock {
public:
    std::int64_t nowUs() const override { return wb::CurrentClock().NowUs(); }
};

class SimPortDevice final : public wb::PortDevice {
public:
    explicit SimPortDevice(sim::GatewayFrontEnd& gateway) : gateway_(gateway) {}
    bool Write(const std::uint8_t* data, int length, int) override
    {
        if (gateway_.vanished())
            return false;
        gateway_.write(std::span<const std::uint8_t>(data, static_cast<std::size_t>(length)));
        return true;
    }
    int BytesWaiting() override { return gateway_.vanished() ? 0 : static_cast<int>(gateway_.pending()); }
    int Read(std::uint8_t* data, int maxLength) override
    {
        return static_cast<int>(gateway_.read(std::span<std::uint8_t>(data, static_cast<std::size_t>(maxLength))));
    }

private:
    sim::GatewayFrontEnd& gateway_;
};

class SimBench {
public:
    SimBench()
    {
        wb::SetClock(&clock);
        wb::SetPortOpener([this](const std::string& name) -> wb::PortOpenResult {
            if (name != kSimPort)
                return {nullptr, 2};
            return {std::make_unique<SimPortDevice>(gateway), 0};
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
};

} // namespace wbtest
