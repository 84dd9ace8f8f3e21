// A real nginx for tests and benchmarks: serves one folder on an ephemeral
// loopback port from its own temporary prefix (configuration, pid and error
// log), as a child process in the foreground, and is stopped (SIGTERM and
// reaped) by Stop() or the destructor. A test may give its own server block
// (placed inside "http", with an access log in the prefix): "@PORT@", "@ROOT@"
// and "@PREFIX@" in it stand for the port, the folder and the prefix.
// Owner's thread only.
#pragma once

#include <sys/types.h>

#include <string>

#include "base/files.h"

namespace rovane::test_support {

class NginxServer {
  public:
    static constexpr const char* BINARY = "/usr/sbin/nginx";

    explicit NginxServer(std::string folder, std::string serverBlock = {});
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
    // The access log of a server block of the test's own ("" otherwise).
    std::string AccessLog() const;

  private:
    bool TryStart(int port);
    std::string ErrorLog() const;

    std::string _folder;
    std::string _serverBlock;
    base::TemporaryFolder _prefix{"rovane-nginx"};
    pid_t _pid = -1;
    int _port = 0;
};

// A loopback port that was free a moment ago (bound to port 0 and released).
int PickFreePort();
// True once something accepts TCP connections on 127.0.0.1:port.
bool Accepts(int port);

}  // namespace rovane::test_support
