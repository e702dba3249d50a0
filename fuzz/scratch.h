#pragma once
// A scratch folder of the fuzz process's own, removed at exit, so parallel fuzzers never
// share a file. Memory-backed when the system has /dev/shm: a file written per input costs
// milliseconds on a disk and microseconds there.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace wbfuzz {

struct ScratchFolder {
    std::filesystem::path path;

    explicit ScratchFolder(const std::string& name)
    {
        std::error_code ec;
        const std::filesystem::path shm = "/dev/shm";
        const auto parent = std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
        path = parent / (name + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

} // namespace wbfuzz
