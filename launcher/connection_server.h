// ConnectionServer: the httplib server of our development servers, with its
// own handling of each accepted connection. Every connection runs on a thread
// of its own (up to MAX_CONNECTIONS at once), so clients that are slow or idle
// never hold back a client that asks normally; and the head of each request
// (request line and headers) must arrive within `requestHeadLimit` seconds
// in all, so a client that sends a byte now and then cannot keep its
// connection (and thread) for ever: the read timeout alone starts again with
// every byte. Idle kept-alive connections close after the keep-alive timeout,
// and every wait ends soon after stop(). The queue of connections waiting to
// be accepted is as long as the system allows (httplib asks for 5, so a burst
// of clients would wait for their connection attempts to be repeated).
//
// Owned by HttpServerHost; the routes and settings belong to the owner's
// thread before listening, the connections are served on their own threads.
#pragma once

#include <httplib.h>

namespace Rovane::Core {

class ConnectionServer final : public httplib::Server {
public:
    static constexpr size_t MAX_CONNECTIONS = 1024;
    static constexpr double DEFAULT_REQUEST_HEAD_LIMIT = 10.0;

    ConnectionServer();

    // Seconds a request's line and headers may take to arrive, from the
    // first moment the connection could deliver them; read before listening.
    double requestHeadLimit = DEFAULT_REQUEST_HEAD_LIMIT;

    // After binding, before listening: the longest queue of pending connections.
    void WidenBacklog();

private:
    bool process_and_close_socket(socket_t sock) override;
};

}  // namespace Rovane::Core
