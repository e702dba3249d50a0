#pragma once
// Device options for tests, given as a list of field/value pairs instead of a config file.
#include "device_options.h"

#include <map>
#include <stdexcept>
#include <string>
#include <variant>

namespace simtest {

class MapOptions final : public sim::DeviceOptions {
public:
    using Value = std::variant<double, std::string, bool>;
    MapOptions() = default;
    MapOptions(std::initializer_list<std::pair<const std::string, Value>> fields) : fields_(fields) {}

    std::optional<double> number(std::string_view field) const override { return get<double>(field); }
    std::optional<std::string> text(std::string_view field) const override { return get<std::string>(field); }
    std::optional<bool> flag(std::string_view field) const override { return get<bool>(field); }
    std::optional<std::vector<std::uint8_t>> bytes(std::string_view field) const override
    {
        auto s = get<std::string>(field);
        if (!s)
            return {};
        std::vector<std::uint8_t> out;
        std::string digits;
        for (char c : *s)
            if (c != ' ')
                digits += c;
        if (digits.size() % 2)
            fail(field, "odd number of hex digits");
        for (std::size_t i = 0; i < digits.size(); i += 2)
            out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
        return out;
    }
    [[noreturn]] void fail(std::string_view field, std::string_view why) const override
    {
        throw std::invalid_argument(std::string(field) + ": " + std::string(why));
    }

private:
    template <class T>
    std::optional<T> get(std::string_view field) const
    {
        auto it = fields_.find(std::string(field));
        if (it == fields_.end())
            return {};
        if (!std::holds_alternative<T>(it->second))
            fail(field, "wrong type");
        return std::get<T>(it->second);
    }
    std::map<std::string, Value> fields_;
};

} // namespace simtest
