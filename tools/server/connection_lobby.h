// ConnectionLobby: where the connections of a development server wait
// between requests, without a thread each. One thread polls them all; the
// bytes of a request's head are gathered here, and a connection is handed to
// a serving thread (`ready`) only once its head is complete and acceptable
// (RequestHeadCheck). A head that must be rejected is answered with 400 and
// the connection closed; one that grows past MAX_HEAD_BYTES gets 431. A
// connection that sends nothing for `idleTimeout` seconds, or whose head
// takes longer than `headLimit` seconds from its first byte, is closed. So
// idle or slow clients hold no thread, and when the lobby is full
// (`capacity`) the connection that has waited longest without sending
// anything (else the one waiting longest) makes room for a new one: idle
// connections never keep a new client from being served.
//
// Owned by the server; Add() from any thread (the accepting one, serving
// threads giving a kept-alive connection back); `ready` runs on the lobby's
// thread and must not block. Stop() closes every waiting connection.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace rovane::tools {

class ConnectionLobby {
  public:
    static constexpr size_t MAX_HEAD_BYTES = 64 * 1024;

    struct Settings {
        double idleTimeout = 5;
        double headLimit = 10;
        // Connections that may wait at once.
        size_t capacity = 1024;
    };
    // A connection with a complete head at the start of `bytes` (and what
    // followed it), and the requests it has had before.
    using Ready = std::function<void(int socket, std::string bytes, size_t served)>;

    ConnectionLobby(Settings settings, Ready ready);
    ~ConnectionLobby();
    ConnectionLobby(const ConnectionLobby&) = delete;
    ConnectionLobby& operator=(const ConnectionLobby&) = delete;

    // Takes over `socket`, with bytes already read from it.
    void Add(int socket, std::string bytes = {}, size_t served = 0);
    void Stop();
    size_t waiting() const;

  private:
    using Clock = std::chrono::steady_clock;
    struct Waiting {
        int socket;
        std::string bytes;
        size_t served;
        Clock::time_point since;
        std::optional<Clock::time_point> firstByte;
    };

    void Run();
    // Takes the connections that Add() queued, making room when full.
    void TakeIncoming();
    // Reads what `connection` has; false when it is to be dropped.
    bool Receive(Waiting& connection);
    // Hands a complete head on, or answers a bad one and closes it. True
    // when the connection left the lobby.
    bool Dispatch(Waiting& connection);
    // Closes what is overdue; the time until the next deadline.
    std::chrono::milliseconds CloseOverdue();
    void Wake();
    static void Answer(int socket, const char* status);
    static void Close(int socket);

    Settings _settings;
    Ready _ready;
    mutable std::mutex _mutex;  // guards _incoming and _stopping
    std::list<Waiting> _incoming;
    bool _stopping = false;
    std::list<Waiting> _waiting;  // the lobby thread's own; oldest first
    std::atomic<size_t> _count{0};
    int _wake[2] = {-1, -1};
    std::thread _thread;
};

}  // namespace rovane::tools
