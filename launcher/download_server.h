// A development download server: serves the files of one folder over HTTP on
// a chosen or ephemeral port, as the launcher's download server would. GET and
// HEAD; one byte range per request ("bytes=a-", "bytes=a-b", "bytes=-n") is
// answered with 206 and Content-Range, a range outside the file with 416; a
// missing file (or a folder) gives 404; a path with ".." or one that leads
// out of the folder (a symbolic link included) gives 403. Bodies are streamed
// from the file in pieces, never read whole. Requests are served on the
// server's own threads; Start, Stop and the accessors belong to the owner's
// thread. The logger, when set, is called on server threads.
#pragma once

#include <functional>
#include <string>

#include "launcher/http_server_host.h"

namespace Rovane::Core {

class DownloadServer {
public:
    // One line per answered request: method, path, status and the range asked for.
    using Logger = std::function<void(const std::string& line)>;

    explicit DownloadServer(std::string folder);
    ~DownloadServer();
    DownloadServer(const DownloadServer&) = delete;
    DownloadServer& operator=(const DownloadServer&) = delete;

    void SetLogger(Logger logger) { _logger = std::move(logger); }

    // Listens on host:port (port 0: an ephemeral port) and returns the port.
    // Throws std::runtime_error when the folder is missing or the address
    // cannot be bound.
    int Start(const std::string& host = "127.0.0.1", int port = 0);
    void Stop();

    bool isRunning() const { return _server.isRunning(); }
    int port() const { return _port; }
    const std::string& host() const { return _host; }
    const std::string& folder() const { return _folder; }
    // "http://host:port/"
    std::string BaseUrl() const;

private:
    struct Handler;

    std::string _folder;
    std::string _host;
    int _port = 0;
    Logger _logger;
    HttpServerHost _server;
};

}  // namespace Rovane::Core
