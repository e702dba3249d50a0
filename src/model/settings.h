#pragma once
// options.ini: one byte, the interface language, in the current directory. Not a text file.
#include <filesystem>
#include <optional>
#include <string>

namespace wb {

// Sets InterfaceLanguage from the first byte of the file; a missing or empty file means 0
// (English), and a missing file is not created. A file that exists but cannot be read also
// means 0, and the reason comes back for the caller to show; otherwise nothing comes back.
std::optional<std::string> LoadOptions(const std::filesystem::path& fileName = "options.ini");

// Replaces the file with exactly the one byte of InterfaceLanguage. On failure returns the
// reason (the caller shows it and keeps the window open); never throws.
std::optional<std::string> SaveOptions(const std::filesystem::path& fileName = "options.ini");

} // namespace wb
