// Runs one httplib server on its own thread for the development servers: the
// settings every server of ours needs (range handling left to the routes, no
// shared busy ports, a thread per connection and a time limit on each
// request's head (ConnectionServer), SIGPIPE ignored), binding to a chosen or
// ephemeral port, and a Stop() that cannot miss a server that is still
// starting. The routes are added to server() before Start(). Owner's thread
// only; the routes run on server threads.
#pragma once

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace rovane::tools {

class ConnectionServer;

class HttpServerHost {
  public:
    HttpServerHost();
    ~HttpServerHost();
    HttpServerHost(const HttpServerHost&) = delete;
    HttpServerHost& operator=(const HttpServerHost&) = delete;

    // The server to add routes and a logger to; fresh again after Stop().
    httplib::Server& server();

    // Listens on host:port (0: an ephemeral port) and returns the port.
    // Throws std::runtime_error when the address cannot be bound.
    int Start(const std::string& host, int port);
    void Stop();

    // Seconds a request's line and headers may take to arrive in all
    // (ConnectionServer::DEFAULT_REQUEST_HEAD_LIMIT); applies to the next Start().
    void SetRequestHeadLimit(double seconds) { _requestHeadLimit = seconds; }

    bool isRunning() const { return _running; }

  private:
    void Reset();

    std::unique_ptr<ConnectionServer> _server;
    std::thread _thread;
    bool _running = false;
    double _requestHeadLimit;
};

}  // namespace rovane::tools
