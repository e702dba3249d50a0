#pragma once
// What every file the program writes or reads shares: a path from a UTF-8 name, the text of a
// failure for an error box, and the whole-file replacement that keeps an earlier file intact
// when a save fails.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wb {

// The path of a UTF-8 file name, never converted through the narrow locale.
std::filesystem::path PathOf(std::string_view utf8);

// `what` "name". and, for an errno other than 0, the system's reason: Cannot create file "x".
// Permission denied.
std::string FileError(std::string_view what, std::string_view fileName, int error);

// Writes `content` to a temporary file beside the target and renames it over the target, so
// the target is either the old file or the whole new one. A symbolic link is followed (the
// file it points to is replaced, not the link), and a replaced file keeps its permissions.
// Nothing on success; the failure's text otherwise.
std::optional<std::string> ReplaceFile(std::string_view fileName, std::string_view content);

} // namespace wb
