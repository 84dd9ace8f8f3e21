/*
 * Serves files from a folder and can park one transfer at a chosen offset. Hold arms this, the
 * handler decides at arrival whether a request is the one to park, and its content provider does
 * the waiting. The test and the serving threads meet through the flags under _mutex and the
 * condition variable _changed, which signals both that a transfer is held and that it may go on.
 */
#include "tests/support/holding_server.h"

#include <httplib.h>

#include <csignal>
#include <stdexcept>

#include "base/files.h"
#include "base/format.h"

namespace rovane::test_support {

HoldingServer::HoldingServer(std::string folder) : _folder(std::move(folder)) {}

HoldingServer::~HoldingServer() {
    Stop();
}

std::string HoldingServer::BaseUrl() const {
    return base::Format("http://127.0.0.1:{0}/", _port);
}

// Only one hold exists at a time: a new one replaces the path and offset and clears the outcome of
// the last.
void HoldingServer::Hold(const std::string& path, int64_t bytes) {
    std::lock_guard lock(_mutex);
    _holdPath = path;
    _holdBytes = bytes;
    _holding = true;
    _held = false;
    _released = false;
}

void HoldingServer::Release() {
    std::lock_guard lock(_mutex);
    _released = true;
    _changed.notify_all();
}

bool HoldingServer::WaitUntilHeld(std::chrono::milliseconds limit) {
    std::unique_lock lock(_mutex);
    // _held stays true after Release, until the next Hold, so a late caller still sees that the
    // hold was reached.
    return _changed.wait_for(lock, limit, [this] { return _held; });
}

bool HoldingServer::IsHeld() const {
    std::lock_guard lock(_mutex);
    return _held;
}

std::vector<HoldingServer::Seen> HoldingServer::Requests() const {
    std::lock_guard lock(_mutex);
    return _seen;
}

std::vector<HoldingServer::Seen> HoldingServer::RequestsFor(const std::string& path) const {
    std::vector<Seen> matching;
    for (auto& seen : Requests())
        if (seen.path == path) matching.push_back(seen);
    return matching;
}

void HoldingServer::ClearRequests() {
    std::lock_guard lock(_mutex);
    _seen.clear();
    _bytesSent = 0;
}

int HoldingServer::Start(int port) {
    if (_server) return _port;
    _stopping = false;
    // Makes a write to a closed connection fail with an error instead of ending the process. The
    // setting is process-wide and Stop does not undo it.
    std::signal(SIGPIPE, SIG_IGN);
    auto server = std::make_unique<httplib::Server>();
    // Ranges are answered by the library (206 with Content-Range, 416 when
    // unsatisfiable); the provider sees offsets into the whole file.
    server->Get("/(.*)", [this](const httplib::Request& request, httplib::Response& response) {
        std::string path = request.matches[1];
        std::optional<std::string> range;
        if (request.has_header("Range")) range = request.get_header_value("Range");
        bool hold = false;
        int64_t holdBytes = 0;
        {
            std::lock_guard lock(_mutex);
            _seen.push_back(Seen{path, range});
            // Once a transfer is held, further requests for the same path are served in full.
            if (_holding && !_held && path == _holdPath) {
                hold = true;
                holdBytes = _holdBytes;
            }
        }
        if (path.find("..") != std::string::npos) {
            response.status = 403;
            return;
        }
        const std::string file = _folder + "/" + path;
        auto content = base::FileExists(file) ? base::ReadFile(file) : std::nullopt;
        if (!content) {
            response.status = 404;
            return;
        }
        auto body = std::make_shared<std::string>(std::move(*content));
        if (body->empty()) {
            response.set_content("", "application/octet-stream");
            return;
        }
        // An offset into the whole file, also for range requests: one that starts at or beyond it
        // waits before sending anything.
        const size_t holdAt = hold ? std::min(body->size(), static_cast<size_t>(holdBytes)) : body->size();
        response.set_content_provider(
            body->size(), "application/octet-stream",
            [this, body, holdAt, hold](size_t at, size_t length, httplib::DataSink& sink) {
                if (hold && at >= holdAt) {
                    std::unique_lock lock(_mutex);
                    _held = true;
                    _changed.notify_all();
                    // A Release that came earlier lets the transfer pass without a pause, since
                    // _released stays set until the next Hold. Later calls for the rest of the
                    // body pass the same way.
                    _changed.wait(lock, [this] { return _released || _stopping; });
                    _holding = false;
                    if (_stopping) return false;
                }
                size_t end = hold && at < holdAt ? holdAt : body->size();
                // Stops the write exactly at the hold: for 100 bytes held at 30, a call at 0 with
                // length 100 sends 30, and the call at 30 waits, then sends up to 70.
                size_t count = std::min(length, end - at);
                if (!sink.write(body->data() + at, count)) return false;
                _bytesSent += static_cast<int64_t>(count);
                return true;
            });
    });
    int bound = port == 0 ? server->bind_to_any_port("127.0.0.1")
                          : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) throw std::runtime_error("The holding server cannot listen");
    _port = bound;
    httplib::Server* raw = server.get();
    _server = std::move(server);
    _thread = std::thread([raw] { raw->listen_after_bind(); });
    // A stop that comes before the listening loop runs would be lost (and
    // the loop would then never end): wait until it runs.
    for (int round = 0; round < 5000 && !raw->is_running(); ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return _port;
}

void HoldingServer::Stop() {
    if (!_server) return;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        _changed.notify_all();
    }
    // _stopping is set first because a held provider would otherwise keep its thread, and so the
    // join, waiting. The server is destroyed after the join, as the thread uses a plain pointer to
    // it.
    _server->stop();
    if (_thread.joinable()) _thread.join();
    _server.reset();
    std::lock_guard lock(_mutex);
    _stopping = false;
}

}  // namespace rovane::test_support
