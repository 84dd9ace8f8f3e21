// A loopback HTTP server for end-to-end launcher tests that serves a folder
// (byte ranges answered with 206, missing files with 404) and can hold
// a transfer: the next request for a chosen path sends its first bytes and
// then waits, the connection open, until Release() (or Stop()). A test thus
// catches the launcher in the middle of its downloads without depending on
// timing. Every request is recorded (path and "Range" header), and a test can
// wait until a held transfer has sent its bytes. Served on its own threads;
// every public operation is safe from the test's thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace rovane::test_support {

class HoldingServer {
  public:
    struct Seen {
        std::string path;  // without the leading "/"
        std::optional<std::string> range;
    };

    explicit HoldingServer(std::string folder);
    ~HoldingServer();
    HoldingServer(const HoldingServer&) = delete;
    HoldingServer& operator=(const HoldingServer&) = delete;

    // Starts on `port` (0: an ephemeral one) and returns it.
    int Start(int port = 0);
    void Stop();
    std::string BaseUrl() const;

    // The next request for `path` sends its body up to byte offset `bytes` of
    // the file and then waits for Release().
    void Hold(const std::string& path, int64_t bytes);
    void Release();
    // Waits until a held request has sent its bytes; false after `limit`.
    bool WaitUntilHeld(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // True once a held request has sent its bytes (for a test that runs the
    // client itself between checks).
    bool IsHeld() const;

    std::vector<Seen> Requests() const;
    std::vector<Seen> RequestsFor(const std::string& path) const;
    // Clears the requests and the count of body bytes sent.
    void ClearRequests();
    // Body bytes sent since the start (or the last ClearRequests).
    int64_t BytesSent() const { return _bytesSent.load(); }

  private:
    std::string _folder;
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::string _holdPath;
    int64_t _holdBytes = 0;
    bool _holding = false;  // a hold is armed or in progress
    bool _held = false;     // the held request has sent its bytes
    bool _released = false;
    bool _stopping = false;
    std::vector<Seen> _seen;
    std::atomic<int64_t> _bytesSent{0};
};

}  // namespace rovane::test_support
