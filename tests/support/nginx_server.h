// A real nginx for tests and benchmarks: serves one folder on an ephemeral
// loopback port from its own temporary prefix (configuration, pid and error
// log), as a child process in the foreground, and is stopped (SIGTERM and
// reaped) by Stop() or the destructor. Owner's thread only.
#pragma once

#include <sys/types.h>

#include <string>

#include "base/files.h"

namespace test_support {

class NginxServer {
public:
    static constexpr const char* BINARY = "/usr/sbin/nginx";

    explicit NginxServer(std::string folder);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // Starts nginx and returns its port once it accepts connections. Throws
    // std::runtime_error (with the error log) when it cannot start.
    int Start();
    void Stop();

    int port() const { return _port; }
    // "http://127.0.0.1:port/"
    std::string BaseUrl() const;

private:
    bool TryStart(int port);
    std::string ErrorLog() const;

    std::string _folder;
    base::TemporaryFolder _prefix{"rovane-nginx"};
    pid_t _pid = -1;
    int _port = 0;
};

// A loopback port that was free a moment ago (bound to port 0 and released).
int PickFreePort();
// True once something accepts TCP connections on 127.0.0.1:port.
bool Accepts(int port);

}  // namespace test_support
