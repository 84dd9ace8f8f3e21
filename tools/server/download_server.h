// A development download server: serves the files of one folder over HTTP on
// a chosen or ephemeral port, as the launcher's download server would. GET and
// HEAD; one byte range per request ("bytes=a-", "bytes=a-b", "bytes=-n") is
// answered with 206 and Content-Range, a range outside the file with 416, and
// a header that is no such range (another unit, an inverted or unreadable
// range, several ranges) is ignored: the whole file with 200; a
// missing file (or a folder) gives 404; a path with ".." or one that leads
// out of the folder (a symbolic link included) gives 403. Bodies are streamed
// from the file in pieces, never read whole. As a production origin should,
// "ver" and "ver.sig" are answered with "Cache-Control: no-cache" and every
// other file with a lifetime of a year (the launcher asks for those with
// their content hash in the query, so a cached copy is never a stale one).
//
// An optional rate limit (bytes per second, 0 for none) slows every body to
// that rate, as a phone's network would: each response is paced on its own
// from its first piece, and a connection carries one response at a time, so
// no connection goes faster. The pace is counted on a clock and kept by a
// wait between pieces, both replaceable (Pacing) so that tests need no time;
// the default wait ends early when the server stops.
//
// Requests are served on the server's own threads; Start, Stop, the setters
// and the accessors belong to the owner's thread. The logger and the pacing
// seams, when set, are called on server threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/clock.h"
#include "tools/server/http_server_host.h"

namespace rovane::tools {

class DownloadServer {
  public:
    // One line per answered request: method, path, status and the range asked for.
    using Logger = std::function<void(const std::string& line)>;

    explicit DownloadServer(std::string folder);
    ~DownloadServer();
    DownloadServer(const DownloadServer&) = delete;
    DownloadServer& operator=(const DownloadServer&) = delete;

    // The time seams of the rate limit.
    struct Pacing {
        // Null: a SystemClock. Read from server threads.
        std::shared_ptr<engine::Clock> clock;
        // Waits `seconds` before the next piece; null: a wait that Stop()
        // ends early (the transfer is then broken off).
        std::function<void(double seconds)> sleep;
    };

    // The largest piece of a body written at once; a limited body goes in
    // pieces of about a sixteenth of a second.
    static constexpr size_t PIECE_SIZE = 64 * 1024;
    // The highest rate a command line accepts: a terabyte a second, more than
    // any link, and short enough to read in an error line.
    static constexpr int64_t MAX_RATE = int64_t{1} << 40;

    // The Cache-Control value of a served file of this name.
    static std::string CacheControlFor(const std::string& fileName);

    void SetLogger(Logger logger) { _logger = std::move(logger); }
    // Applies to the next Start(). A negative rate counts as none.
    void SetRateLimit(int64_t bytesPerSecond, Pacing pacing = {});
    // Seconds a request's line and headers may take to arrive in all (10 by
    // default); a slower client is disconnected. Applies to the next Start().
    void SetRequestHeadLimit(double seconds) { _server.SetRequestHeadLimit(seconds); }
    int64_t rateLimit() const { return _bytesPerSecond; }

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
    struct StopSignal;

    std::string _folder;
    std::string _host;
    int _port = 0;
    Logger _logger;
    int64_t _bytesPerSecond = 0;
    Pacing _pacing;
    std::shared_ptr<StopSignal> _stopping;
    HttpServerHost _server;
};

}  // namespace rovane::tools
