// FileFetch: a body fetched into a file by the update controller (the
// shipped and the server's version records, their statements, the shipped
// data file). The body goes to a temporary file beside the target (target +
// SUFFIX) and replaces the target only when the transfer succeeded, so a
// failed or interrupted fetch (an error page, a process killed half-way)
// never leaves a damaged file under the target's name. With an expected
// SHA-256 the body is hashed as it arrives and a body with another digest
// does not replace the target either (refused()). A bandwidth cap, when
// given, is shared with the downloads. A body longer than `maxBytes` fails
// the fetch as soon as it goes past it (the temporary file keeps no more); a
// check of the finished body (`accept`) can still refuse it (rejected()), so
// a body that is not what the target must hold replaces nothing. An uncached
// fetch asks every cache on the way for the server's current bytes
// (CacheSafeUrl). Abandon() ends a fetch that the caller gave up on.
//
// The fetch owns its request; the request is sent at construction. Its
// completion asks the running engine for the next frame at once
// (Engine::RequestFrame), so a step that waits on it is not held for the rest
// of a frame. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/bandwidth_cap.h"

namespace rovane::engine {
class AsyncOperation;
class WebRequest;
}  // namespace rovane::engine

namespace rovane::launcher {

class CheckedFileHandler;

struct FileFetchOptions {
    // The body's expected SHA-256; empty: none is checked.
    std::string sha256;
    std::shared_ptr<engine::BandwidthCap> cap;
    int64_t maxBytes = 0;  // 0: no limit
    bool uncached = false;
    // Why the finished body (at the path given) cannot be used; empty: it can.
    std::function<std::string(const std::string& path)> accept;

    static FileFetchOptions Digest(std::string sha256) {
        FileFetchOptions options;
        options.sha256 = std::move(sha256);
        return options;
    }
};

class FileFetch {
  public:
    static constexpr const char* SUFFIX = ".fetch";

    using Options = FileFetchOptions;

    FileFetch(const std::string& url, std::string path, Options options = {});
    ~FileFetch();
    FileFetch(const FileFetch&) = delete;
    FileFetch& operator=(const FileFetch&) = delete;

    bool refused() const { return _refused; }
    bool rejected() const { return _rejected; }
    // Body bytes received so far.
    int64_t received() const;
    // Ends the transfer; Finish() then fails with `reason`.
    void Abandon(const std::string& reason);
    const std::shared_ptr<engine::AsyncOperation>& operation() const { return _operation; }
    bool isDone() const;
    float progress() const;

    // After the request is done: moves the body into place on success and
    // releases the request. Returns the request's error text (empty on success).
    std::string Finish();

  private:
    std::string _path;
    std::string _temporary;
    std::shared_ptr<engine::WebRequest> _request;
    std::shared_ptr<engine::AsyncOperation> _operation;
    std::shared_ptr<CheckedFileHandler> _checked;
    std::function<std::string(const std::string& path)> _accept;
    std::string _abandoned;
    bool _finished = false;
    bool _refused = false;
    bool _rejected = false;
};

}  // namespace rovane::launcher
