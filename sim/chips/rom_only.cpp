// Families without a model (a silicon serial number, an unknown or private family code) still
// take part in Read ROM, Match ROM and Search ROM, so a scan lists them.
#include "registry.h"

namespace sim {

namespace {

class RomOnlyDevice final : public Device {
public:
    using Device::Device;
    std::string_view typeName() const override { return "ROM-only"; }
};

} // namespace

std::unique_ptr<Device> makeRomOnly(const Rom& rom, const DeviceOptions&)
{
    return std::make_unique<RomOnlyDevice>(rom);
}

} // namespace sim
