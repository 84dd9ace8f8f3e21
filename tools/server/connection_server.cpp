#include "tools/server/connection_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace rovane::tools {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Waits are cut into slices of this length, so that a connection notices a
// stopping server soon.
constexpr int SLICE_MILLISECONDS = 100;

// Runs each accepted connection's task at once, on the accepting thread:
// the task hands the connection to the lobby (process_and_close_socket), so
// accepting never waits. Its shutdown ends the serving.
class HandOver final : public httplib::TaskQueue {
  public:
    explicit HandOver(std::function<void()> stop) : _stop(std::move(stop)) {}
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { _stop(); }

  private:
    std::function<void()> _stop;
};

double Seconds(time_t seconds, time_t microseconds) {
    return static_cast<double>(seconds) + static_cast<double>(microseconds) / 1e6;
}

// The stream of one connection: buffered reads (starting with the bytes the
// lobby read) that give up after the read timeout; writes that never raise
// SIGPIPE and note the status of the answer. `stopping` says when the server
// is going away.
class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(int socket, double readTimeout, double writeTimeout, std::string bytes,
                     std::function<bool()> stopping)
        : _socket(socket),
          _readTimeout(readTimeout),
          _writeTimeout(writeTimeout),
          _stopping(std::move(stopping)),
          _buffer(std::max<size_t>(4096, bytes.size())) {
        std::memcpy(_buffer.data(), bytes.data(), bytes.size());
        _size = bytes.size();
    }

    // What was read and not yet used (the start of a next request).
    std::string TakeBuffered() {
        std::string rest(_buffer.data() + _offset, _size - _offset);
        _offset = _size = 0;
        return rest;
    }
    // The status code of the answer written, 0 before one.
    int status() const { return _status; }

    bool is_readable() const override {
        if (_offset < _size) return true;
        return Wait(POLLIN, _readTimeout, std::nullopt);
    }

    bool is_writable() const override {
        if (!Wait(POLLOUT, _writeTimeout, std::nullopt)) return false;
        // A peer that closed its side reads as end of stream.
        char byte;
        ssize_t peeked = ::recv(_socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return peeked != 0;
    }

    ssize_t read(char* ptr, size_t size) override {
        if (_offset < _size) {
            size_t count = std::min(size, _size - _offset);
            std::memcpy(ptr, _buffer.data() + _offset, count);
            _offset += count;
            return static_cast<ssize_t>(count);
        }
        if (!is_readable()) return -1;
        if (size >= _buffer.size()) return Receive(ptr, size);
        ssize_t received = Receive(_buffer.data(), _buffer.size());
        if (received <= 0) return received;
        _offset = 0;
        _size = static_cast<size_t>(received);
        size_t count = std::min(size, _size);
        std::memcpy(ptr, _buffer.data(), count);
        _offset = count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (_status == 0 && size >= 12 && std::memcmp(ptr, "HTTP/1.", 7) == 0) {
            _status = (ptr[9] - '0') * 100 + (ptr[10] - '0') * 10 + (ptr[11] - '0');
        }
        if (!Wait(POLLOUT, _writeTimeout, std::nullopt)) return -1;
        while (true) {
            ssize_t sent = ::send(_socket, ptr, size, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            return sent;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (::getpeername(_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            Describe(address, ip, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            Describe(address, ip, port);
    }

    socket_t socket() const override { return _socket; }

  private:
    static void Describe(const sockaddr_storage& address, std::string& ip, int& port) {
        char text[INET6_ADDRSTRLEN] = {};
        if (address.ss_family == AF_INET) {
            const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
            ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof(text));
            port = ntohs(v4.sin_port);
        } else if (address.ss_family == AF_INET6) {
            const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
            ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof(text));
            port = ntohs(v6.sin6_port);
        }
        ip = text;
    }

    ssize_t Receive(char* into, size_t size) {
        while (true) {
            ssize_t received = ::recv(_socket, into, size, 0);
            if (received < 0 && errno == EINTR) continue;
            return received;
        }
    }

    // Waits up to `seconds` (and not past `due`) for `events`, in slices that
    // notice a stopping server.
    bool Wait(short events, double seconds, std::optional<SteadyClock::time_point> due) const {
        auto end = SteadyClock::now() +
                   std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
        if (due) end = std::min(end, *due);
        while (true) {
            if (_stopping()) return false;
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now()).count();
            if (left < 0) return false;
            pollfd descriptor{_socket, events, 0};
            int ready =
                ::poll(&descriptor, 1, static_cast<int>(std::min<long long>(left, SLICE_MILLISECONDS)));
            if (ready < 0 && errno != EINTR) return false;
            if (ready > 0) return (descriptor.revents & (POLLERR | POLLNVAL)) == 0;
        }
    }

    int _socket;
    double _readTimeout;
    double _writeTimeout;
    std::function<bool()> _stopping;
    std::vector<char> _buffer;
    size_t _offset = 0;
    size_t _size = 0;
    int _status = 0;
};

}  // namespace

ConnectionServer::ConnectionServer() {
    // httplib takes ownership of the raw pointer it is given.
    new_task_queue = [this] {
        StartServing();
        return std::make_unique<HandOver>([this] { StopServing(); }).release();
    };
}

ConnectionServer::~ConnectionServer() {
    StopServing();
}

void ConnectionServer::WidenBacklog() {
    // Listening again on a listening socket only changes its queue length.
    if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

size_t ConnectionServer::LobbyCapacity() {
    // Each waiting connection is a descriptor; half of what the process may
    // open is left for files, serving and everything else.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return MAX_WAITING;
    return std::clamp<size_t>(static_cast<size_t>(limit.rlim_cur) / 2, 16, MAX_WAITING);
}

void ConnectionServer::StartServing() {
    std::lock_guard lock(_mutex);
    _stopping = false;
    ConnectionLobby::Settings settings;
    settings.idleTimeout = static_cast<double>(keep_alive_timeout_sec_);
    settings.headLimit = requestHeadLimit;
    settings.capacity = LobbyCapacity();
    _lobby = std::make_unique<ConnectionLobby>(
        settings,
        [this](int socket, std::string bytes, size_t served) { Queue(socket, std::move(bytes), served); });
}

void ConnectionServer::StopServing() {
    std::unique_ptr<ConnectionLobby> lobby;
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        lobby = std::move(_lobby);
        workers = std::move(_workers);
        _workers.clear();
    }
    _changed.notify_all();
    if (lobby) lobby->Stop();
    for (auto& worker : workers) worker.join();
    std::lock_guard lock(_mutex);
    for (auto& ready : _ready) ::close(ready.socket);
    _ready.clear();
    _idle = 0;
    lobby.reset();
}

bool ConnectionServer::process_and_close_socket(socket_t sock) {
    std::unique_lock lock(_mutex);
    if (!_lobby || _stopping) {
        lock.unlock();
        ::close(sock);
        return false;
    }
    _lobby->Add(sock);
    return true;
}

void ConnectionServer::Queue(int socket, std::string bytes, size_t served) {
    std::lock_guard lock(_mutex);
    if (_stopping) {
        ::close(socket);
        return;
    }
    _ready.push_back(Ready{socket, std::move(bytes), served});
    // Every waiting connection has a thread that will take it, if it may.
    if (_ready.size() > _idle && _workers.size() < MAX_CONNECTIONS) {
        try {
            _workers.emplace_back([this] { Work(); });
            ++_idle;
        } catch (const std::system_error&) {
            // No thread to be had: the connection waits for a serving one.
        }
    }
    _changed.notify_one();
}

void ConnectionServer::Work() {
    std::unique_lock lock(_mutex);
    while (true) {
        _changed.wait(lock, [this] { return _stopping || !_ready.empty(); });
        if (_stopping) return;
        Ready ready = std::move(_ready.front());
        _ready.pop_front();
        --_idle;
        lock.unlock();
        Serve(ready.socket, std::move(ready.bytes), ready.served);
        lock.lock();
        ++_idle;
    }
}

void ConnectionServer::Serve(int socket, std::string bytes, size_t served) {
    ConnectionStream stream(socket, Seconds(read_timeout_sec_, read_timeout_usec_),
                            Seconds(write_timeout_sec_, write_timeout_usec_), std::move(bytes),
                            [this] { return svr_sock_ == INVALID_SOCKET; });
    const bool last = served + 1 >= keep_alive_max_count_;
    bool closed = false;
    const bool answered = process_request(stream, last, closed, [](httplib::Request&) {});
    // After a 400 nothing that follows on the connection can be trusted to
    // be a request.
    if (answered && !closed && !last && stream.status() != 400 && svr_sock_ != INVALID_SOCKET) {
        std::lock_guard lock(_mutex);
        if (_lobby && !_stopping) {
            _lobby->Add(socket, stream.TakeBuffered(), served + 1);
            return;
        }
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

}  // namespace rovane::tools
