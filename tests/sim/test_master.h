#pragma once
// A small bus master for the simulator's tests: it speaks gateway packets to the in-process
// front end the way any host would, and knows nothing of Wirebench's own code.
#include "bus.h"
#include "chips/registry.h"
#include "clock.h"
#include "gateway.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace simtest {

class TestMaster {
public:
    TestMaster() : bus(clock), gateway(bus) {}

    template <class D>
    D& add(std::unique_ptr<D> device)
    {
        D& ref = *device;
        bus.attach(std::move(device));
        return ref;
    }
    sim::Device& add(const sim::Rom& rom) { return add(sim::makeDevice(rom, sim::NoOptions())); }

    void send(std::initializer_list<std::uint8_t> packet)
    {
        gateway.write(std::vector<std::uint8_t>(packet));
    }
    std::uint8_t reply()
    {
        std::uint8_t b = 0;
        EXPECT_EQ(gateway.read(std::span<std::uint8_t>(&b, 1)), 1u) << "the gateway did not answer";
        return b;
    }

    void reset() { send({sim::gateway::Reset}); }
    void writeByte(std::uint8_t v) { send({sim::gateway::WriteByte, v}); }
    void writeBytes(std::initializer_list<std::uint8_t> bytes)
    {
        for (auto b : bytes)
            writeByte(b);
    }
    void writeBytes(const std::vector<std::uint8_t>& bytes)
    {
        for (auto b : bytes)
            writeByte(b);
    }
    std::uint8_t readByte()
    {
        send({sim::gateway::ReadByte});
        return reply();
    }
    std::vector<std::uint8_t> readBytes(std::size_t n)
    {
        std::vector<std::uint8_t> v;
        for (std::size_t i = 0; i < n; ++i)
            v.push_back(readByte());
        return v;
    }
    void writeBit(bool b) { send({sim::gateway::WriteBit, static_cast<std::uint8_t>(b)}); }
    bool readBit()
    {
        send({sim::gateway::ReadBit});
        const std::uint8_t r = reply();
        EXPECT_TRUE(r == 0x0F || r == 0xFF) << "bit reply " << int(r);
        return r != 0x0F;
    }

    // Reset and Match ROM.
    void select(const sim::Rom& rom)
    {
        reset();
        writeByte(0x55);
        for (auto b : rom)
            writeByte(b);
    }
    // Reset and Skip ROM.
    void skip()
    {
        reset();
        writeByte(0xCC);
    }

    // The classic search: every ROM code on the bus in ascending bit order, or with alarmOnly
    // the chips whose alarm condition holds. Stops (and fails the test) on a bus answer no
    // device can give.
    std::vector<sim::Rom> search(bool alarmOnly = false)
    {
        std::vector<sim::Rom> found;
        sim::Rom rom{};
        int lastDiscrepancy = -1;
        for (;;) {
            reset();
            writeByte(alarmOnly ? 0xEC : 0xF0);
            int lastZero = -1;
            for (int j = 0; j < 64; ++j) {
                const bool id = readBit();
                const bool cmp = readBit();
                if (id && cmp)
                    return found; // nobody (left) on the bus
                bool dir;
                if (id != cmp)
                    dir = id;
                else if (j == lastDiscrepancy)
                    dir = true;
                else if (j > lastDiscrepancy)
                    dir = false;
                else
                    dir = (rom[static_cast<std::size_t>(j / 8)] >> (j % 8)) & 1u;
                if (id == cmp && !dir)
                    lastZero = j;
                auto& byte = rom[static_cast<std::size_t>(j / 8)];
                byte = static_cast<std::uint8_t>(dir ? byte | (1u << (j % 8)) : byte & ~(1u << (j % 8)));
                writeBit(dir);
            }
            found.push_back(rom);
            lastDiscrepancy = lastZero;
            if (lastDiscrepancy < 0)
                return found;
        }
    }

    sim::ManualClock clock;
    sim::Bus bus;
    sim::GatewayFrontEnd gateway;
};

} // namespace simtest
