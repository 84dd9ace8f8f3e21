#include "launcher/connection_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace Rovane::Core {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Waits are cut into slices of this length, so that a connection notices a
// stopping server soon.
constexpr int SLICE_MILLISECONDS = 100;

// One thread per connection. A connection that arrives while MAX_CONNECTIONS
// are served waits for one of them to end.
class ConnectionThreads final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return _active < ConnectionServer::MAX_CONNECTIONS || _stopping; });
        JoinFinished(lock);
        auto task = std::make_shared<std::function<void()>>(std::move(fn));
        std::thread thread;
        try {
            thread = std::thread([this, task] {
                (*task)();
                std::lock_guard done(_mutex);
                _finished.push_back(std::this_thread::get_id());
                --_active;
                _changed.notify_all();
            });
        } catch (const std::system_error&) {
            // No thread to be had: this connection is served on the accepting
            // thread, so that it is answered and closed all the same.
            lock.unlock();
            (*task)();
            return;
        }
        ++_active;
        const auto id = thread.get_id();
        _threads.emplace(id, std::move(thread));
    }

    void shutdown() override {
        std::unique_lock lock(_mutex);
        _stopping = true;
        _changed.notify_all();
        while (!_threads.empty()) {
            auto thread = std::move(_threads.begin()->second);
            _threads.erase(_threads.begin());
            lock.unlock();
            thread.join();
            lock.lock();
        }
        _finished.clear();
    }

private:
    // Joins the threads that have ended (their last step is quick).
    void JoinFinished(std::unique_lock<std::mutex>& lock) {
        std::vector<std::thread> ended;
        for (auto id : _finished) {
            auto found = _threads.find(id);
            if (found == _threads.end()) continue;
            ended.push_back(std::move(found->second));
            _threads.erase(found);
        }
        _finished.clear();
        lock.unlock();
        for (auto& thread : ended) thread.join();
        lock.lock();
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::map<std::thread::id, std::thread> _threads;
    std::vector<std::thread::id> _finished;
    size_t _active = 0;
    bool _stopping = false;
};

double Seconds(time_t seconds, time_t microseconds) {
    return static_cast<double>(seconds) + static_cast<double>(microseconds) / 1e6;
}

// The stream of one connection: buffered reads that give up after the read
// timeout, or once the request head is overdue; writes that never raise
// SIGPIPE. `stopping` says when the server is going away.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(int socket, double readTimeout, double writeTimeout, double headLimit,
                     std::function<bool()> stopping)
        : _socket(socket),
          _readTimeout(readTimeout),
          _writeTimeout(writeTimeout),
          _headLimit(headLimit),
          _stopping(std::move(stopping)),
          _buffer(4096) {}

    // Waits for the next request up to `seconds`; false when none comes.
    bool WaitForRequest(double seconds) {
        if (_offset < _size) return true;
        return Wait(POLLIN, seconds, std::nullopt);
    }
    // The head of a request is due within the limit from now.
    void BeginRequest() {
        _headDue = SteadyClock::now() +
                   std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(_headLimit));
    }
    // The head has arrived (or an answer is being written): no deadline.
    void EndOfHead() { _headDue.reset(); }

    bool is_readable() const override {
        if (_offset < _size) return true;
        return Wait(POLLIN, _readTimeout, _headDue);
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
        EndOfHead();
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
        if (::getpeername(_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) Describe(address, ip, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) Describe(address, ip, port);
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
        auto end = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                            std::chrono::duration<double>(seconds));
        if (due) end = std::min(end, *due);
        while (true) {
            if (_stopping()) return false;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now()).count();
            if (left < 0) return false;
            pollfd descriptor{_socket, events, 0};
            int ready = ::poll(&descriptor, 1, static_cast<int>(std::min<long long>(left, SLICE_MILLISECONDS)));
            if (ready < 0 && errno != EINTR) return false;
            if (ready > 0) return (descriptor.revents & (POLLERR | POLLNVAL)) == 0;
        }
    }

    int _socket;
    double _readTimeout;
    double _writeTimeout;
    double _headLimit;
    std::function<bool()> _stopping;
    std::optional<SteadyClock::time_point> _headDue;
    std::vector<char> _buffer;
    size_t _offset = 0;
    size_t _size = 0;
};

}  // namespace

ConnectionServer::ConnectionServer() {
    // httplib takes ownership of the raw pointer it is given.
    new_task_queue = [] { return std::make_unique<ConnectionThreads>().release(); };
}

void ConnectionServer::WidenBacklog() {
    // Listening again on a listening socket only changes its queue length.
    if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

bool ConnectionServer::process_and_close_socket(socket_t sock) {
    ConnectionStream stream(sock, Seconds(read_timeout_sec_, read_timeout_usec_),
                            Seconds(write_timeout_sec_, write_timeout_usec_), requestHeadLimit,
                            [this] { return svr_sock_ == INVALID_SOCKET; });
    bool served = false;
    for (size_t left = keep_alive_max_count_; left > 0; --left) {
        if (svr_sock_ == INVALID_SOCKET || !stream.WaitForRequest(static_cast<double>(keep_alive_timeout_sec_))) break;
        stream.BeginRequest();
        bool closed = false;
        served = process_request(stream, left == 1, closed, [&stream](httplib::Request&) { stream.EndOfHead(); });
        if (!served || closed) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

}  // namespace Rovane::Core
