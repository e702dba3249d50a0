#pragma once
// What a chip model may read from its entry in the bus config. The config reader implements it
// and turns every misuse into one error naming the device and the field.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class DeviceOptions {
public:
    virtual ~DeviceOptions() = default;
    // Each returns nothing when the field is absent and reports a wrong type or value through fail().
    virtual std::optional<double> number(std::string_view field) const = 0;
    virtual std::optional<std::string> text(std::string_view field) const = 0;
    virtual std::optional<bool> flag(std::string_view field) const = 0;
    // A hex string such as "0A 1B ff" or "0a1bff": whitespace between bytes is optional.
    virtual std::optional<std::vector<std::uint8_t>> bytes(std::string_view field) const = 0;
    [[noreturn]] virtual void fail(std::string_view field, std::string_view why) const = 0;
    // A field holding an object, read through the same interface (and as strict about fields
    // nobody reads). Nothing when the field is absent or is not an object.
    virtual const DeviceOptions* object(std::string_view field) const
    {
        (void)field;
        return nullptr;
    }
    // Whether the field is there at all, whatever it holds.
    virtual bool has(std::string_view field) const
    {
        (void)field;
        return false;
    }
};

// Options with no fields, for devices built in code.
class NoOptions final : public DeviceOptions {
public:
    std::optional<double> number(std::string_view) const override { return {}; }
    std::optional<std::string> text(std::string_view) const override { return {}; }
    std::optional<bool> flag(std::string_view) const override { return {}; }
    std::optional<std::vector<std::uint8_t>> bytes(std::string_view) const override { return {}; }
    [[noreturn]] void fail(std::string_view field, std::string_view why) const override;
};

} // namespace sim
