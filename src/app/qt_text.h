#pragma once
// The window's texts come from UTF-8 tables below it; this turns them into Qt's strings.
#include <QString>

#include <string_view>

namespace wb {

inline QString Q(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace wb
