#include "tools/server/download_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

#include "base/format.h"
#include "base/utf8.h"

namespace rovane::tools {
namespace {

namespace fs = std::filesystem;

// About sixteen pieces a second keep a limited body smooth for a client that
// samples its speed every half second.
size_t PieceSizeFor(int64_t bytesPerSecond) {
    if (bytesPerSecond <= 0) return DownloadServer::PIECE_SIZE;
    return static_cast<size_t>(
        std::clamp<int64_t>(bytesPerSecond / 16, 1, static_cast<int64_t>(DownloadServer::PIECE_SIZE)));
}

struct ByteRange {
    int64_t first;
    int64_t last;  // inclusive
};

// What a "Range" header asks of a file of `size` bytes.
struct RangeRequest {
    enum class Kind { Whole, Partial, Unsatisfiable } kind = Kind::Whole;
    ByteRange range{0, 0};
};

std::optional<int64_t> ParseNumber(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A malformed header, several ranges or an inverted range are ignored (the
// whole file is sent), as HTTP allows; only a well-formed single range that
// starts past the end is unsatisfiable.
RangeRequest ParseRange(std::string_view header, int64_t size) {
    RangeRequest result;
    header = base::Trim(header);
    if (header.substr(0, 6) != "bytes=") return result;
    std::string_view ranges = base::Trim(header.substr(6));
    if (ranges.find(',') != std::string_view::npos) return result;
    size_t dash = ranges.find('-');
    if (dash == std::string_view::npos) return result;
    std::string_view firstText = base::Trim(ranges.substr(0, dash));
    std::string_view lastText = base::Trim(ranges.substr(dash + 1));
    if (firstText.empty()) {
        auto suffix = ParseNumber(lastText);
        if (!suffix) return result;
        if (*suffix == 0 || size == 0) {
            result.kind = RangeRequest::Kind::Unsatisfiable;
            return result;
        }
        result.kind = RangeRequest::Kind::Partial;
        result.range = {std::max<int64_t>(0, size - *suffix), size - 1};
        return result;
    }
    auto first = ParseNumber(firstText);
    if (!first) return result;
    int64_t last = size - 1;
    if (!lastText.empty()) {
        auto parsed = ParseNumber(lastText);
        if (!parsed || *parsed < *first) return result;
        last = std::min(*parsed, size - 1);
    }
    if (*first >= size) {
        result.kind = RangeRequest::Kind::Unsatisfiable;
        return result;
    }
    result.kind = RangeRequest::Kind::Partial;
    result.range = {*first, last};
    return result;
}

}  // namespace

std::string DownloadServer::CacheControlFor(const std::string& fileName) {
    // The launcher asks for every other file with its content hash in the
    // query, so a cached copy can never be a stale one.
    if (fileName == "ver" || fileName == "ver.sig") return "no-cache";
    return "public, max-age=31536000, immutable";
}

// Set by Stop(), so that a paced body waiting for its next piece gives up
// instead of holding the server's shutdown.
struct DownloadServer::StopSignal {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;

    void Stop() {
        {
            std::lock_guard lock(mutex);
            stopped = true;
        }
        changed.notify_all();
    }
    bool IsStopped() {
        std::lock_guard lock(mutex);
        return stopped;
    }
    void WaitFor(double seconds) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopped; });
    }
};

struct DownloadServer::Handler : std::enable_shared_from_this<DownloadServer::Handler> {
    fs::path root;
    int64_t bytesPerSecond = 0;
    Pacing pacing;  // clock and sleep both set
    std::shared_ptr<StopSignal> stopping;

    // The pace of one body: the first piece goes at once, each later one when
    // the bytes before it are due at the rate, counted from the first piece.
    // False when the server stops meanwhile.
    bool WaitUntilDue(std::optional<double>& start, int64_t sent) const {
        if (bytesPerSecond <= 0) return true;
        const double now = pacing.clock->Now();
        if (!start) start = now;
        const double delay = *start + static_cast<double>(sent) / static_cast<double>(bytesPerSecond) - now;
        if (delay > 0) pacing.sleep(delay);
        return !stopping->IsStopped();
    }

    // The file that `requestPath` (decoded) names inside the root, or the
    // status that refuses it.
    std::variant<fs::path, int> Resolve(const std::string& requestPath) const {
        if (requestPath.find('\0') != std::string::npos) return 400;
        fs::path relative;
        size_t start = 0;
        while (start <= requestPath.size()) {
            size_t end = requestPath.find('/', start);
            if (end == std::string::npos) end = requestPath.size();
            std::string segment = requestPath.substr(start, end - start);
            start = end + 1;
            if (segment.empty() || segment == ".") continue;
            if (segment == ".." || segment.find('\\') != std::string::npos) return 403;
            relative /= segment;
        }
        if (relative.empty()) return 404;
        std::error_code error;
        fs::path candidate = fs::weakly_canonical(root / relative, error);
        if (error) return 404;
        auto [rootEnd, candidateIt] =
            std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
        if (rootEnd != root.end()) return 403;
        if (!fs::is_regular_file(candidate, error)) return 404;
        return candidate;
    }

    void Serve(const httplib::Request& request, httplib::Response& response) const {
        auto resolved = Resolve(request.path);
        if (auto* status = std::get_if<int>(&resolved)) {
            response.status = *status;
            return;
        }
        const fs::path& path = std::get<fs::path>(resolved);
        std::shared_ptr<std::FILE> file(std::fopen(path.c_str(), "rb"), [](std::FILE* f) {
            if (f) std::fclose(f);
        });
        if (!file) {
            response.status = 404;
            return;
        }
        std::error_code error;
        int64_t size = static_cast<int64_t>(fs::file_size(path, error));
        if (error) {
            response.status = 404;
            return;
        }
        response.set_header("Accept-Ranges", "bytes");
        response.set_header("Cache-Control", CacheControlFor(path.filename().string()));
        RangeRequest range;
        if (request.has_header("Range")) range = ParseRange(request.get_header_value("Range"), size);
        if (range.kind == RangeRequest::Kind::Unsatisfiable) {
            response.status = 416;
            response.set_header("Content-Range", base::Format("bytes */{0}", size));
            return;
        }
        int64_t offset = 0;
        int64_t length = size;
        if (range.kind == RangeRequest::Kind::Partial) {
            offset = range.range.first;
            length = range.range.last - range.range.first + 1;
            response.status = 206;
            response.set_header("Content-Range",
                                base::Format("bytes {0}-{1}/{2}", range.range.first, range.range.last, size));
        } else {
            response.status = 200;
        }
        if (length == 0) {
            response.set_header("Content-Length", "0");
            return;
        }
        const size_t pieceSize = PieceSizeFor(bytesPerSecond);
        auto start = std::make_shared<std::optional<double>>();
        response.set_content_provider(
            static_cast<size_t>(length), "application/octet-stream",
            [self = shared_from_this(), file, offset, pieceSize, start](size_t at, size_t left,
                                                                        httplib::DataSink& sink) {
                if (!self->WaitUntilDue(*start, static_cast<int64_t>(at))) return false;
                std::vector<char> piece(std::min(left, pieceSize));
                if (fseeko(file.get(), static_cast<off_t>(offset) + static_cast<off_t>(at), SEEK_SET) != 0) {
                    return false;
                }
                size_t read = std::fread(piece.data(), 1, piece.size(), file.get());
                if (read == 0) return false;
                return sink.write(piece.data(), read);
            });
    }
};

DownloadServer::DownloadServer(std::string folder) : _folder(std::move(folder)) {}

DownloadServer::~DownloadServer() {
    Stop();
}

std::string DownloadServer::BaseUrl() const {
    return base::Format("http://{0}:{1}/", _host, _port);
}

int DownloadServer::Start(const std::string& host, int port) {
    if (_server.isRunning()) throw std::logic_error("The download server is already running");
    std::error_code error;
    if (!fs::is_directory(_folder, error)) {
        throw std::runtime_error(base::Format("No folder to serve: {0}", _folder));
    }
    auto handler = std::make_shared<Handler>();
    handler->root = fs::canonical(_folder);
    handler->bytesPerSecond = _bytesPerSecond;
    _stopping = std::make_shared<StopSignal>();
    handler->stopping = _stopping;
    handler->pacing.clock = _pacing.clock ? _pacing.clock : std::make_shared<engine::SystemClock>();
    handler->pacing.sleep = _pacing.sleep;
    if (!handler->pacing.sleep) {
        handler->pacing.sleep = [stopping = _stopping](double seconds) { stopping->WaitFor(seconds); };
    }
    std::shared_ptr<const Handler> served = std::move(handler);
    httplib::Server& server = _server.server();
    server.Get(".*", [served](const httplib::Request& request, httplib::Response& response) {
        served->Serve(request, response);
    });
    // httplib answers a "Range" header it cannot parse ("items=0-3",
    // "bytes=5-2") with 416 before any route runs. Such a header is to be
    // ignored and the whole file sent (RFC 9110, 14.2); our own 416 for a
    // range past the end carries Content-Range and stays as it is.
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [served](const httplib::Request& request, httplib::Response& response) {
            if (response.status != 416 || response.has_header("Content-Range")) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            auto& unparsed = const_cast<httplib::Request&>(request);
            unparsed.ranges.clear();
            unparsed.headers.erase("Range");
            served->Serve(request, response);
            return httplib::Server::HandlerResponse::Handled;
        }));
    if (Logger logger = _logger) {
        server.set_logger([logger](const httplib::Request& request, const httplib::Response& response) {
            std::string line = base::Format("{0} {1} {2}", request.method, request.path, response.status);
            if (request.has_header("Range")) {
                line += ' ';
                line += request.get_header_value("Range");
            }
            logger(line);
        });
    }
    _port = _server.Start(host, port);
    _host = host;
    return _port;
}

void DownloadServer::SetRateLimit(int64_t bytesPerSecond, Pacing pacing) {
    _bytesPerSecond = std::max<int64_t>(0, bytesPerSecond);
    _pacing = std::move(pacing);
}

void DownloadServer::Stop() {
    if (_stopping) _stopping->Stop();
    _server.Stop();
}

}  // namespace rovane::tools
