#include "link/link_settings.h"

#include <array>
#include <utility>

namespace wb {

namespace {

constexpr std::array kNames{std::pair{AdapterKind::Gateway, std::string_view("gateway")},
                            std::pair{AdapterKind::Ds2480b, std::string_view("ds2480b")},
                            std::pair{AdapterKind::Passive, std::string_view("passive")}};

} // namespace

std::string_view AdapterKindName(AdapterKind kind)
{
    for (const auto& [k, name] : kNames)
        if (k == kind)
            return name;
    return "gateway";
}

std::optional<AdapterKind> ParseAdapterKind(std::string_view name)
{
    for (const auto& [k, n] : kNames)
        if (n == name)
            return k;
    return std::nullopt;
}

} // namespace wb
