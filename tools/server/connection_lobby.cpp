#include "tools/server/connection_lobby.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "tools/server/request_head_check.h"

namespace rovane::tools {
namespace {

constexpr int SLICE_MILLISECONDS = 100;

std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

}  // namespace

ConnectionLobby::ConnectionLobby(Settings settings, Ready ready)
    : _settings(settings), _ready(std::move(ready)) {
    if (::pipe2(_wake, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error("Cannot make the lobby's wake-up pipe");
    _thread = std::thread([this] { Run(); });
}

ConnectionLobby::~ConnectionLobby() {
    Stop();
    ::close(_wake[0]);
    ::close(_wake[1]);
}

size_t ConnectionLobby::waiting() const {
    return _count.load();
}

void ConnectionLobby::Add(int socket, std::string bytes, size_t served) {
    {
        std::lock_guard lock(_mutex);
        if (!_stopping) {
            _incoming.push_back(Waiting{socket, std::move(bytes), served, Clock::now(), std::nullopt});
            ++_count;
            socket = -1;
        }
    }
    if (socket >= 0) {
        Close(socket);
        return;
    }
    Wake();
}

void ConnectionLobby::Stop() {
    {
        std::lock_guard lock(_mutex);
        if (_stopping) return;
        _stopping = true;
    }
    Wake();
    if (_thread.joinable()) _thread.join();
    std::lock_guard lock(_mutex);
    for (auto& connection : _incoming) Close(connection.socket);
    for (auto& connection : _waiting) Close(connection.socket);
    _incoming.clear();
    _waiting.clear();
    _count = 0;
}

void ConnectionLobby::Wake() {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(_wake[1], &byte, 1);
}

void ConnectionLobby::Answer(int socket, const char* status) {
    const std::string answer =
        std::string("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    [[maybe_unused]] ssize_t sent = ::send(socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void ConnectionLobby::Close(int socket) {
    // What the client sent and nobody read would turn the close into a reset
    // that can destroy the answer before the client reads it.
    ::shutdown(socket, SHUT_WR);
    char discard[4096];
    while (::recv(socket, discard, sizeof(discard), MSG_DONTWAIT) > 0) {
    }
    ::close(socket);
}

void ConnectionLobby::TakeIncoming() {
    std::list<Waiting> incoming;
    {
        std::lock_guard lock(_mutex);
        incoming.splice(incoming.end(), _incoming);
    }
    while (!incoming.empty()) {
        auto next = incoming.begin();
        _waiting.splice(_waiting.end(), incoming, next);
        Waiting& connection = _waiting.back();
        if (!connection.bytes.empty()) {
            // A kept-alive connection may have brought its next request along.
            connection.firstByte = connection.since;
            if (Dispatch(connection)) {
                _waiting.pop_back();
                --_count;
                continue;
            }
        }
        if (_waiting.size() <= std::max<size_t>(_settings.capacity, 1)) continue;
        // Full: the one that waited longest without a word goes, else the
        // one that waited longest.
        auto silent =
            std::find_if(_waiting.begin(), _waiting.end(), [](const Waiting& w) { return w.bytes.empty(); });
        auto leaving = silent != _waiting.end() ? silent : _waiting.begin();
        Close(leaving->socket);
        _waiting.erase(leaving);
        --_count;
    }
}

bool ConnectionLobby::Receive(Waiting& connection) {
    char buffer[16 * 1024];
    while (true) {
        ssize_t received = ::recv(connection.socket, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (received > 0) {
            if (!connection.firstByte) connection.firstByte = Clock::now();
            connection.bytes.append(buffer, static_cast<size_t>(received));
            if (connection.bytes.size() > MAX_HEAD_BYTES) return true;
            continue;
        }
        if (received == 0) return false;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

bool ConnectionLobby::Dispatch(Waiting& connection) {
    auto length = RequestHeadCheck::HeadLength(connection.bytes);
    if (!length) {
        if (connection.bytes.size() <= MAX_HEAD_BYTES) return false;
        Answer(connection.socket, "431 Request Header Fields Too Large");
        Close(connection.socket);
        return true;
    }
    if (RequestHeadCheck::Problem(std::string_view(connection.bytes).substr(0, *length))) {
        Answer(connection.socket, "400 Bad Request");
        Close(connection.socket);
        return true;
    }
    _ready(connection.socket, std::move(connection.bytes), connection.served);
    return true;
}

std::chrono::milliseconds ConnectionLobby::CloseOverdue() {
    const auto now = Clock::now();
    auto next = now + std::chrono::milliseconds(SLICE_MILLISECONDS);
    for (auto it = _waiting.begin(); it != _waiting.end();) {
        const auto due = it->firstByte ? *it->firstByte + Seconds(_settings.headLimit)
                                       : it->since + Seconds(_settings.idleTimeout);
        if (due <= now) {
            Close(it->socket);
            it = _waiting.erase(it);
            --_count;
            continue;
        }
        next = std::min(next, due);
        ++it;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(next - now) + std::chrono::milliseconds(1);
}

void ConnectionLobby::Run() {
    std::vector<pollfd> descriptors;
    std::vector<std::list<Waiting>::iterator> connections;
    while (true) {
        {
            std::lock_guard lock(_mutex);
            if (_stopping) return;
        }
        TakeIncoming();
        const auto timeout = CloseOverdue();
        descriptors.assign(1, pollfd{_wake[0], POLLIN, 0});
        connections.clear();
        for (auto it = _waiting.begin(); it != _waiting.end(); ++it) {
            descriptors.push_back(pollfd{it->socket, POLLIN, 0});
            connections.push_back(it);
        }
        int ready = ::poll(descriptors.data(), descriptors.size(), static_cast<int>(timeout.count()));
        if (ready <= 0) continue;
        if (descriptors[0].revents != 0) {
            char drain[64];
            while (::read(_wake[0], drain, sizeof(drain)) > 0) {
            }
        }
        for (size_t i = 1; i < descriptors.size(); ++i) {
            if (descriptors[i].revents == 0) continue;
            auto connection = connections[i - 1];
            const bool keep = Receive(*connection);
            if (!keep) {
                Close(connection->socket);
            } else if (!Dispatch(*connection)) {
                continue;
            }
            _waiting.erase(connection);
            --_count;
        }
    }
}

}  // namespace rovane::tools
