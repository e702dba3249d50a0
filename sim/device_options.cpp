#include "device_options.h"

#include <stdexcept>
#include <string>

namespace sim {

void NoOptions::fail(std::string_view field, std::string_view why) const
{
    throw std::invalid_argument(std::string(field) + ": " + std::string(why));
}

} // namespace sim
