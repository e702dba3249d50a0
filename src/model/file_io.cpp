#include "model/file_io.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <random>
#include <system_error>

namespace wb {

namespace fs = std::filesystem;

namespace {

fs::path TemporaryBeside(const fs::path& target)
{
    static std::mt19937_64 generator{std::random_device{}() ^
                                     static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path candidate;
    std::error_code ec;
    do {
        // Built as paths, never through narrow strings, so no name needs converting.
        fs::path leaf(".");
        leaf += target.filename();
        leaf += "." + std::to_string(generator() % 1000000000) + ".tmp";
        candidate = folder / leaf;
    } while (fs::exists(fs::symlink_status(candidate, ec)));
    return candidate;
}

} // namespace

fs::path PathOf(std::string_view utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string FileError(std::string_view what, std::string_view fileName, int error)
{
    std::string text = std::string(what) + " \"" + std::string(fileName) + "\".";
    if (error != 0)
        text += " " + std::generic_category().message(error) + ".";
    return text;
}

std::optional<std::string> ReplaceFile(std::string_view fileName, std::string_view content)
{
    fs::path target = PathOf(fileName);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        if (auto resolved = fs::weakly_canonical(target, ec); !ec)
            target = resolved;
    }
    if (fs::is_directory(target, ec))
        return FileError("Cannot create file", fileName, EISDIR);
    // Renaming would replace a file the user may not write to; refuse as a rewrite would.
    if (fs::exists(target, ec)) {
        errno = 0;
        std::ofstream probe(target, std::ios::binary | std::ios::app);
        if (!probe.is_open())
            return FileError("Cannot create file", fileName, errno);
    }

    const fs::path temporary = TemporaryBeside(target);
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.is_open())
        return FileError("Cannot create file", fileName, errno);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    int error = out.fail() ? errno : 0;
    if (error == 0) {
        out.close();
        if (out.fail())
            error = errno != 0 ? errno : EIO;
    }
    if (error != 0) {
        out.close();
        fs::remove(temporary, ec);
        return FileError("Cannot write file", fileName, error);
    }

    // A replaced file keeps who may read and write it.
    if (const auto status = fs::status(target, ec); !ec && fs::exists(status))
        fs::permissions(temporary, status.permissions(), ec);
    fs::rename(temporary, target, ec);
    if (ec) {
        const int renameError = ec.value();
        fs::remove(temporary, ec);
        return FileError("Cannot create file", fileName, renameError);
    }
    return std::nullopt;
}

} // namespace wb
