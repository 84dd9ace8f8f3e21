/*
 * Streams one body into a side file, hashing it on the way when a digest is expected, and renames
 * it over the target once it has passed. The constructor sets up the handler, its limits and the
 * headers and sends the request; the caller waits for isDone() and then calls Finish(). That
 * judges in a fixed order: transfer error, digest, the caller's check, rename. The first failure
 * supplies the returned text and costs the side file.
 */
#include "launcher/file_fetch.h"

#include <filesystem>
#include <system_error>

#include "base/files.h"
#include "base/format.h"
#include "engine/core/engine.h"
#include "engine/net/download_handler_file.h"
#include "engine/net/web_request.h"
#include "launcher/cache_safe_url.h"
#include "launcher/content_check.h"

namespace rovane::launcher {

// A file handler that also hashes what it writes (a signed file's check).
class CheckedFileHandler final : public engine::DownloadHandlerFile {
  public:
    // `path` has been moved into the base by the time the body runs, so Begin() gets it back
    // through path().
    CheckedFileHandler(std::string path, std::string sha256) : engine::DownloadHandlerFile(std::move(path)) {
        check.sha256 = std::move(sha256);
        check.Begin(this->path(), 0);
    }
    bool ReceiveData(const uint8_t* data, int dataLength) override {
        if (!engine::DownloadHandlerFile::ReceiveData(data, dataLength)) return false;
        if (dataLength > 0) check.Feed(std::span<const uint8_t>(data, static_cast<size_t>(dataLength)));
        return true;
    }
    ContentCheck check;
};

FileFetch::FileFetch(const std::string& url, std::string path, Options options)
    : _path(std::move(path)), _temporary(_path + SUFFIX), _accept(std::move(options.accept)) {
    // A killed process runs no destructor, so its side file can still lie here.
    std::error_code ignored;
    std::filesystem::remove(_temporary, ignored);
    _request = engine::WebRequest::Get(options.uncached ? CacheSafeUrl::Fresh(url) : url);
    if (options.uncached && CacheSafeUrl::IsHttp(url))
        _request->SetRequestHeader("Cache-Control", CacheSafeUrl::NO_CACHE);
    std::shared_ptr<engine::DownloadHandlerFile> handler;
    if (options.sha256.empty()) {
        handler = std::make_shared<engine::DownloadHandlerFile>(_temporary);
    } else {
        // The typed pointer is kept beside the request's, so Finish() can still ask for the digest
        // after disposing the request.
        _checked = std::make_shared<CheckedFileHandler>(_temporary, std::move(options.sha256));
        handler = _checked;
    }
    handler->maxBytes = options.maxBytes;
    _request->SetDownloadHandler(std::move(handler));
    _request->SetBandwidthCap(std::move(options.cap));
    _operation = _request->SendWebRequest();
    // The update controller's step waits on this fetch alone: it goes on when
    // the last byte is in, not a frame later.
    _operation->AddCompleted([](engine::AsyncOperation&) {
        // Captures nothing of the fetch, so it may run after the fetch is gone.
        if (auto* engine = engine::Engine::Current()) engine->RequestFrame();
    });
}

FileFetch::~FileFetch() {
    if (_request) _request->Dispose();
    // After Finish() the side file is already moved or deleted; removing by name again could hit a
    // later fetch to the same target.
    if (!_finished) {
        std::error_code ignored;
        std::filesystem::remove(_temporary, ignored);
    }
}

bool FileFetch::isDone() const {
    return _request->isDone();
}

float FileFetch::progress() const {
    return _request->downloadProgress();
}

int64_t FileFetch::received() const {
    return static_cast<int64_t>(_request->downloadedBytes());
}

void FileFetch::Abandon(const std::string& reason) {
    // A request that is already done keeps its own result.
    if (_request->isDone()) return;
    _abandoned = reason;
    _request->Abort();
}

std::string FileFetch::Finish() {
    // Copied before Dispose(); the reason given to Abandon() takes precedence over the request's
    // text.
    std::string error = _abandoned.empty() ? _request->error() : _abandoned;
    _request->Dispose();
    std::error_code failure;
    if (error.empty() && _checked) {
        auto length = base::FileLength(_temporary).value_or(0);
        if (auto why = _checked->check.Verify(base::FinalComponent(_path), _temporary, length)) {
            error = *why;
            _refused = true;
        }
    }
    if (error.empty() && _accept) {
        // Runs only on a body whose digest held, and on the side file, so a rejected body leaves
        // the target untouched.
        error = _accept(_temporary);
        _rejected = !error.empty();
    }
    if (error.empty()) {
        std::filesystem::rename(_temporary, _path, failure);
        if (failure)
            error = base::Format("Cannot move {0} to {1}: {2}", _temporary, _path, failure.message());
    }
    // Also reached when the rename failed; its message is already in `error`, so `failure` can be
    // reused.
    if (!error.empty()) std::filesystem::remove(_temporary, failure);
    _finished = true;
    return error;
}

}  // namespace rovane::launcher
