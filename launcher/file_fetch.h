// FileFetch: a body fetched into a file by the update controller (the
// shipped and the server's version records, their statements, the shipped
// data file). The body goes to a temporary file beside the target (target +
// SUFFIX) and replaces the target only when the transfer succeeded, so a
// failed or interrupted fetch (an error page, a process killed half-way)
// never leaves a damaged file under the target's name. With an expected
// SHA-256 the body is hashed as it arrives and a body with another digest
// does not replace the target either (refused()). A bandwidth cap, when
// given, is shared with the downloads.
//
// The fetch owns its request; the request is sent at construction. Main
// thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/bandwidth_cap.h"

namespace engine {
class AsyncOperation;
class WebRequest;
}  // namespace engine

namespace Rovane::Core {

class CheckedFileHandler;

class FileFetch {
  public:
    static constexpr const char* SUFFIX = ".fetch";

    FileFetch(const std::string& url, std::string path, std::string sha256 = {},
              std::shared_ptr<engine::BandwidthCap> cap = nullptr);
    ~FileFetch();
    FileFetch(const FileFetch&) = delete;
    FileFetch& operator=(const FileFetch&) = delete;

    bool refused() const { return _refused; }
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
    bool _finished = false;
    bool _refused = false;
};

}  // namespace Rovane::Core
