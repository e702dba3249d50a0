#include "cli/results.h"

#include <iostream>

namespace wb::cli {

void Results::Line(const nlohmann::ordered_json& fields, const std::string& text) const
{
    if (json_)
        std::cout << fields.dump() << std::endl;
    else
        std::cout << text << std::endl;
}

void Results::Block(const nlohmann::ordered_json& fields, const std::string& text) const
{
    if (json_)
        std::cout << fields.dump() << std::endl;
    else
        std::cout << text << std::flush;
}

} // namespace wb::cli
