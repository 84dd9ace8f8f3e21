#include "tools/server/http_server_host.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <csignal>
#include <stdexcept>

#include "base/format.h"
#include "tools/server/connection_server.h"

namespace rovane::tools {

HttpServerHost::HttpServerHost() : _requestHeadLimit(ConnectionServer::DEFAULT_REQUEST_HEAD_LIMIT) {
    Reset();
}

HttpServerHost::~HttpServerHost() {
    Stop();
}

httplib::Server& HttpServerHost::server() {
    return *_server;
}

void HttpServerHost::Reset() {
    _server = std::make_unique<ConnectionServer>();
    // Only SO_REUSEADDR: httplib's default adds SO_REUSEPORT, which would let a
    // second server share a busy port silently.
    _server->set_socket_options([](int socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    _server->set_keep_alive_max_count(1000);
    _server->set_keep_alive_timeout(5);
    // httplib would apply the Range header again on top of a route's own
    // answer (and gets unsatisfiable ranges wrong), so the routes take ranges
    // over: the request is httplib's own mutable object, handed over as const.
    _server->set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        const_cast<httplib::Request&>(request).ranges.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });
}

int HttpServerHost::Start(const std::string& host, int port) {
    if (_running) throw std::logic_error("The server is already running");
    // A client that goes away mid-body must not kill the process: httplib
    // writes without MSG_NOSIGNAL, so the write error has to come back as EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    _server->requestHeadLimit = _requestHeadLimit;
    int bound = port == 0 ? _server->bind_to_any_port(host) : (_server->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) throw std::runtime_error(base::Format("Cannot listen on {0}:{1}", host, port));
    _server->WidenBacklog();
    ConnectionServer* server = _server.get();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    _thread = std::thread([server, ended] {
        server->listen_after_bind();
        ended->store(true);
    });
    // A stop() before the accept loop runs would be lost and Stop() would hang.
    while (!server->is_running() && !ended->load()) std::this_thread::yield();
    _running = true;
    return bound;
}

void HttpServerHost::Stop() {
    if (!_running) return;
    _server->stop();
    if (_thread.joinable()) _thread.join();
    _running = false;
    Reset();
}

}  // namespace rovane::tools
