#include "model/settings.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "model/messages.h"

namespace wb {
namespace {

std::string FileError(std::string_view what, const std::filesystem::path& fileName, int error)
{
    std::string text = std::string(what) + " \"" + fileName.string() + "\".";
    if (error != 0)
        text += " " + std::generic_category().message(error) + ".";
    return text;
}

} // namespace

std::optional<std::string> LoadOptions(const std::filesystem::path& fileName)
{
    InterfaceLanguage = 0;

    std::error_code ec;
    const auto status = std::filesystem::status(fileName, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    if (ec)
        return FileError("Cannot open file", fileName, ec.value());

    errno = 0;
    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open())
        return FileError("Cannot open file", fileName, errno);

    char first = 0;
    in.read(&first, 1);
    if (in.gcount() == 1) {
        // Stored as read; only 1 selects Russian anywhere, so other values act as English.
        InterfaceLanguage = static_cast<std::uint8_t>(first);
        return std::nullopt;
    }
    if (in.bad())
        return FileError("Cannot read file", fileName, errno);
    return std::nullopt; // empty file
}

std::optional<std::string> SaveOptions(const std::filesystem::path& fileName)
{
    errno = 0;
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out.is_open())
        return FileError("Cannot create file", fileName, errno);
    out.put(static_cast<char>(InterfaceLanguage));
    out.close();
    if (out.fail())
        return FileError("Cannot write file", fileName, errno);
    return std::nullopt;
}

} // namespace wb
