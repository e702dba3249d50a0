#include "control_socket.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr std::size_t kMaxLine = 64 * 1024; // a config object with a whole memory image fits

bool sendAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 1000);
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

ControlSocket::ControlSocket(const std::filesystem::path& path, Handler handler)
    : path_(path), handler_(std::move(handler))
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path_.string();
    if (name.size() >= sizeof address.sun_path)
        throw std::runtime_error("control socket path too long: " + name);
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);

    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    if (std::filesystem::is_socket(path_, ec))
        std::filesystem::remove(path_, ec);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0) {
        const std::string why = std::strerror(errno);
        if (listener_ >= 0)
            ::close(listener_);
        listener_ = -1;
        throw std::runtime_error("cannot listen on " + name + ": " + why);
    }
}

ControlSocket::~ControlSocket()
{
    for (const auto& c : clients_)
        ::close(c.fd);
    if (listener_ >= 0) {
        ::close(listener_);
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
}

void ControlSocket::addPollFds(std::vector<pollfd>& fds) const
{
    fds.push_back({listener_, POLLIN, 0});
    for (const auto& c : clients_)
        fds.push_back({c.fd, POLLIN, 0});
}

void ControlSocket::serve()
{
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            break;
        clients_.push_back({fd, {}});
    }
    for (auto it = clients_.begin(); it != clients_.end();) {
        if (answer(*it)) {
            ++it;
        } else {
            ::close(it->fd);
            it = clients_.erase(it);
        }
    }
}

bool ControlSocket::answer(Client& client)
{
    char buf[4096];
    bool open = true;
    for (;;) {
        const ssize_t n = ::recv(client.fd, buf, sizeof buf, 0);
        if (n > 0) {
            client.pending.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            open = false;
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    std::size_t newline;
    while ((newline = client.pending.find('\n')) != std::string::npos) {
        const std::string line = client.pending.substr(0, newline);
        client.pending.erase(0, newline + 1);
        if (!sendAll(client.fd, handler_(line) + "\n"))
            return false;
    }
    if (client.pending.size() > kMaxLine) {
        sendAll(client.fd, "error line too long\n");
        return false;
    }
    return open;
}

} // namespace sim
