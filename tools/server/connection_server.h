// ConnectionServer: the httplib server of our development servers, with its
// own handling of each accepted connection. Connections wait for their next
// request in the lobby (ConnectionLobby), which holds any number of them
// without a thread each, gathers each request's head, answers heads that
// must be rejected with 400 and closes them, and closes a connection that
// stays idle past the keep-alive timeout or whose head takes longer than
// `requestHeadLimit` seconds. A complete head goes to a serving thread (up
// to MAX_CONNECTIONS at once, made as needed and kept), which answers it
// through httplib and gives a kept-alive connection back to the lobby; a
// connection answered with 400 is closed. So idle or slow clients never hold
// back a client that asks normally: when the lobby is full, the connection
// that waited longest without a word makes room. The queue of connections
// waiting to be accepted is as long as the system allows (httplib asks for 5).
//
// Owned by HttpServerHost; the routes and settings belong to the owner's
// thread before listening, the connections are served on their own threads.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/server/connection_lobby.h"

namespace rovane::tools {

class ConnectionServer final : public httplib::Server {
  public:
    static constexpr size_t MAX_CONNECTIONS = 1024;
    // The most connections that wait in the lobby (fewer when the process may
    // open fewer descriptors).
    static constexpr size_t MAX_WAITING = 16384;
    static constexpr double DEFAULT_REQUEST_HEAD_LIMIT = 10.0;

    ConnectionServer();
    ~ConnectionServer() override;

    // Seconds a request's line and headers may take to arrive, from the
    // first moment the connection could deliver them; read before listening.
    double requestHeadLimit = DEFAULT_REQUEST_HEAD_LIMIT;

    // After binding, before listening: the longest queue of pending connections.
    void WidenBacklog();

  private:
    struct Ready {
        int socket;
        std::string bytes;
        size_t served;
    };

    bool process_and_close_socket(socket_t sock) override;
    static size_t LobbyCapacity();
    void StartServing();
    void StopServing();
    // A connection with a complete head, from the lobby.
    void Queue(int socket, std::string bytes, size_t served);
    void Work();
    void Serve(int socket, std::string bytes, size_t served);

    std::mutex _mutex;
    std::condition_variable _changed;
    std::unique_ptr<ConnectionLobby> _lobby;
    std::deque<Ready> _ready;
    std::vector<std::thread> _workers;
    size_t _idle = 0;
    bool _stopping = false;
};

}  // namespace rovane::tools
