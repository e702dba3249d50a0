#pragma once
// A Unix-domain stream socket that takes text commands, one per line, from any number of
// clients and writes one reply line for each. What a command does is the caller's.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <poll.h>

namespace sim {

class ControlSocket {
public:
    using Handler = std::function<std::string(const std::string& line)>;

    // Listens on `path` (an old socket file there is replaced); throws std::runtime_error.
    ControlSocket(const std::filesystem::path& path, Handler handler);
    ~ControlSocket();
    ControlSocket(const ControlSocket&) = delete;
    ControlSocket& operator=(const ControlSocket&) = delete;

    // The descriptors to poll for reading: the listener and every client.
    void addPollFds(std::vector<pollfd>& fds) const;
    // Accepts clients and answers the complete lines waiting; call after poll.
    void serve();

private:
    struct Client {
        int fd;
        std::string pending;
    };
    bool answer(Client& client); // false when the client has gone

    std::filesystem::path path_;
    Handler handler_;
    int listener_ = -1;
    std::vector<Client> clients_;
};

} // namespace sim
