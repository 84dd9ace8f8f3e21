/*
 * Answers GET requests from an in-memory map and turns chosen answers into failures. The handler
 * set up in Start first works under _mutex: it records the request, copies the content and takes
 * one use of the path's injection. It then builds the response from those copies without the lock.
 * Larger parts of the work happen in content providers, which run after the handler has returned;
 * they share ownership of the body and come back to the server for the lock, the clock and the
 * releasing flag.
 */
#include "tests/support/fault_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "base/format.h"

namespace rovane::test_support {
namespace {

// "bytes=N-" → N; anything else is treated as no range.
std::optional<int64_t> RangeStart(const std::string& header) {
    // The prefix of 6 characters and the final dash leave size - 7 for the digits: "bytes=40-" has
    // 9 characters, so 2 are taken. An empty header fails the prefix test before back() is
    // reached. "bytes=-" and "bytes=0-9" both count as no range.
    if (header.rfind("bytes=", 0) != 0 || header.back() != '-') return std::nullopt;
    std::string digits = header.substr(6, header.size() - 7);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(digits);
}

}  // namespace

FaultServer::FaultServer()
    : _now([] {
          return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      }) {}

// The clock is called with _mutex held, so it must not call back into this server: the mutex is
// not recursive.
void FaultServer::SetClock(std::function<double()> now) {
    std::lock_guard lock(_mutex);
    _now = std::move(now);
}

FaultServer::~FaultServer() {
    // The handler and the providers use this object's members, so serving has to end before they
    // are destroyed.
    Stop();
}

void FaultServer::Put(const std::string& path, std::string content) {
    std::lock_guard lock(_mutex);
    _files[path] = std::move(content);
}

// Replaces an earlier injection for the path, with any uses it had left. Paths have no leading
// slash, as the route captures them.
void FaultServer::Inject(const std::string& path, Fault fault, int times, int64_t cutAfter) {
    std::lock_guard lock(_mutex);
    _injections[path] = Injection{fault, times, cutAfter};
}

std::vector<FaultServer::Seen> FaultServer::Requests() const {
    std::lock_guard lock(_mutex);
    return _seen;
}

std::vector<FaultServer::Seen> FaultServer::RequestsFor(const std::string& path) const {
    std::vector<Seen> matching;
    for (auto& seen : Requests()) {
        if (seen.path == path) matching.push_back(seen);
    }
    return matching;
}

std::string FaultServer::BaseUrl() const {
    return base::Format("http://127.0.0.1:{0}/", _port);
}

int FaultServer::Start() {
    if (_host.isRunning()) return _port;
    _host.server().Get("/(.*)", [this](const httplib::Request& request, httplib::Response& response) {
        std::string path = request.matches[1];
        std::optional<std::string> rangeHeader;
        if (request.has_header("Range")) rangeHeader = request.get_header_value("Range");
        std::string content;
        std::optional<Injection> injection;
        {
            std::lock_guard lock(_mutex);
            const size_t question = request.target.find('?');
            std::optional<std::string> cacheControl;
            if (request.has_header("Cache-Control")) cacheControl = request.get_header_value("Cache-Control");
            _seen.push_back(
                Seen{request.method, path, rangeHeader,
                     question == std::string::npos ? std::string() : request.target.substr(question + 1),
                     cacheControl, request.remote_port});
            auto file = _files.find(path);
            // An unknown path is recorded but uses up no injection; a fault set before Put waits
            // for a request that finds content.
            if (file == _files.end()) {
                response.status = 404;
                return;
            }
            content = file->second;
            auto found = _injections.find(path);
            if (found != _injections.end() && found->second.times > 0) {
                injection = found->second;
                --found->second.times;
            }
        }
        std::optional<int64_t> start = rangeHeader ? RangeStart(*rangeHeader) : std::nullopt;
        if (injection) {
            switch (injection->fault) {
                case Fault::ServerError:
                    response.status = 500;
                    response.set_content("failure", "text/plain");
                    return;
                case Fault::NotFound:
                    response.status = 404;
                    response.set_content("missing", "text/plain");
                    return;
                case Fault::IgnoreRange:
                    start.reset();
                    break;
                case Fault::WrongContent:
                    // The mask is not zero, so each byte changes while the length stays: 'a'
                    // (0x61) becomes ';' (0x3b).
                    for (char& c : content) c = static_cast<char>(c ^ 0x5a);
                    break;
                case Fault::Endless:
                    response.set_chunked_content_provider(
                        "application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                            // offset counts the bytes sent so far: at 64 KiB a call, the 128 MiB
                            // limit is reached after 2048 calls.
                            if (static_cast<int64_t>(offset) >= ENDLESS_LIMIT) {
                                sink.done();
                                return true;
                            }
                            static const std::string junk(64 * 1024, 'x');
                            return sink.write(junk.data(), junk.size());
                        });
                    return;
                case Fault::Overlong:
                    content += std::string(static_cast<size_t>(injection->cutAfter), 'x');
                    break;
                case Fault::Trickle:
                case Fault::CutAfter:
                case Fault::StallAfter:
                    break;
            }
        }
        int64_t size = static_cast<int64_t>(content.size());
        // -1: no range asked for.
        const int64_t first = start ? *start : -1;
        // With -1 this never holds, so an empty file is answered 200 without a range but 416 for
        // "bytes=0-". For 100 bytes, 99 is the last start accepted.
        if (first >= size) {
            response.status = 416;
            response.set_header("Content-Range", base::Format("bytes */{0}", size));
            return;
        }
        const int64_t offset = std::max<int64_t>(first, 0);
        if (first >= 0) {
            response.status = 206;
            response.set_header("Content-Range", base::Format("bytes {0}-{1}/{2}", offset, size - 1, size));
        }
        std::string body = content.substr(static_cast<size_t>(offset));
        bool cut =
            injection && (injection->fault == Fault::CutAfter || injection->fault == Fault::StallAfter);
        bool stall = cut && injection->fault == Fault::StallAfter;
        // Counted from the start of this body, not of the file: with 100 bytes, "bytes=40-" and
        // cutAfter 10, the body has 60 bytes and file bytes 40 to 49 go out.
        size_t sendable = cut ? std::min(body.size(), static_cast<size_t>(injection->cutAfter)) : body.size();
        if (body.empty()) {
            response.set_content("", "application/octet-stream");
            return;
        }
        auto shared = std::make_shared<std::string>(std::move(body));
        if (injection && injection->fault == Fault::Trickle) {
            // One byte each second of the clock, until the client or the server goes.
            auto next = std::make_shared<double>(0);
            response.set_content_provider(shared->size(), "application/octet-stream",
                                          [this, shared, next](size_t at, size_t, httplib::DataSink& sink) {
                                              while (true) {
                                                  {
                                                      std::lock_guard lock(_mutex);
                                                      if (_releasing) return false;
                                                      const double now = _now();
                                                      // Zero means that no byte is scheduled yet, so the
                                                      // first goes out at once. The schedule then moves by
                                                      // one second a byte, not to the current time: after
                                                      // a first byte at 1000, a clock that jumps to 1003
                                                      // lets three more bytes follow without a pause.
                                                      if (*next == 0) *next = now;
                                                      if (now >= *next) {
                                                          *next += 1;
                                                          break;
                                                      }
                                                  }
                                                  if (!sink.is_writable()) return false;
                                                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                              }
                                              return sink.write(shared->data() + at, 1);
                                          });
            return;
        }
        response.set_content_provider(
            shared->size(), "application/octet-stream",
            [this, shared, sendable, stall](size_t at, size_t length, httplib::DataSink& sink) {
                if (at >= sendable) {
                    if (stall) {
                        std::unique_lock lock(_mutex);
                        // The wait gives up the mutex, so other requests go on during a stall.
                        // Afterwards the provider returns false, as for a plain cut, and the
                        // library closes the connection.
                        _released.wait(lock, [this] { return _releasing; });
                    }
                    return false;
                }
                size_t count = std::min(length, sendable - at);
                return sink.write(shared->data() + at, count);
            });
    });
    _port = _host.Start("127.0.0.1", 0);
    return _port;
}

void FaultServer::Release() {
    {
        std::lock_guard lock(_mutex);
        // Stays set until Stop, so stalls reached later end at once and trickling bodies break
        // off.
        _releasing = true;
    }
    _released.notify_all();
}

void FaultServer::Stop() {
    Release();
    // The flag must still be set while the host stops, or a stalled provider would keep its thread
    // waiting. Clearing it afterwards lets stalls work again after another Start.
    _host.Stop();
    std::lock_guard lock(_mutex);
    _releasing = false;
}

}  // namespace rovane::test_support
