// A loopback HTTP server for tests that misbehaves on request: it serves
// byte strings put under paths (honouring "Range: bytes=a-" with 206, as a
// download server does) and, for a chosen number of requests to a path,
// injects a fault instead: cut the body after N bytes (the connection closes
// with the announced length unmet), stall after N bytes (the connection stays
// open, silent, until Release() or Stop(), then closes), ignore the range (200
// with the whole body), answer 500, answer 404, or send other bytes of the
// same length; or send a body that never ends (junk bytes in chunks, up to
// ENDLESS_LIMIT so that a client that never stops cannot fill the disk), the
// content followed by `cutAfter` bytes more (announced in its length), or the
// content one byte per second of the server's clock (SetClock). It
// records each request's path, query and "Range" header. Served on its own threads;
// every public operation is safe from the test's thread at any time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/server/http_server_host.h"

namespace rovane::test_support {

class FaultServer {
  public:
    enum class Fault {
        CutAfter,
        StallAfter,
        IgnoreRange,
        ServerError,
        NotFound,
        WrongContent,
        Endless,
        Overlong,
        Trickle,
    };
    static constexpr int64_t ENDLESS_LIMIT = int64_t{128} << 20;

    struct Seen {
        std::string method;
        std::string path;
        std::optional<std::string> range;
        std::string query;  // "a=1&b=2" as sent, without the "?"
        std::optional<std::string> cacheControl;
        int remotePort = 0;  // the client's port: equal for requests on one kept-alive connection
    };

    FaultServer();
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    void Put(const std::string& path, std::string content);
    // The next `times` requests for `path` get `fault` (`cutAfter`: bytes of
    // the body sent before the cut); later ones are served normally.
    void Inject(const std::string& path, Fault fault, int times = 1, int64_t cutAfter = 0);

    // Lets stalled transfers end (their connections close).
    void Release();
    // The clock of Trickle (seconds); by default the system's steady clock.
    void SetClock(std::function<double()> now);

    int Start();  // an ephemeral loopback port
    void Stop();
    std::string BaseUrl() const;
    std::string Url(const std::string& path) const { return BaseUrl() + path; }

    std::vector<Seen> Requests() const;
    std::vector<Seen> RequestsFor(const std::string& path) const;

  private:
    struct Injection {
        Fault fault;
        int times;
        int64_t cutAfter;
    };

    tools::HttpServerHost _host;
    int _port = 0;
    mutable std::mutex _mutex;
    std::map<std::string, std::string> _files;
    std::map<std::string, Injection> _injections;
    std::vector<Seen> _seen;
    std::function<double()> _now;
    std::condition_variable _released;
    bool _releasing = false;
};

}  // namespace rovane::test_support
