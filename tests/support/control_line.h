#pragma once
// One command line to wirebench-sim's control socket and the one line it answers, for tests and
// benchmarks that drive a simulator process.
#include <optional>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace wbtest {

// Nothing when the socket cannot be reached; an empty line when it closed without answering.
inline std::optional<std::string> ControlLine(const std::string& socketPath, const std::string& command)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    const std::string request = command + "\n";
    (void)!::write(fd, request.data(), request.size());
    std::string reply;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        reply += c;
    ::close(fd);
    return reply;
}

} // namespace wbtest
