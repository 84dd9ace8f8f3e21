// The streaming receiver of a web request's response body. The request hands
// it the content length once, each piece of the body in order, and the end of
// the transfer (also when the transfer fails before any body arrives); an
// aborted request makes no further calls. Nothing is kept unless a subclass
// keeps it. The request holds its handler through a shared_ptr until it is
// disposed. All calls arrive on the engine's main thread while the web request
// system is serviced; an exception thrown by a handler is caught by the request
// and ends the transfer with an error, it never reaches libcurl.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rovane::engine {

class DownloadHandler {
  public:
    virtual ~DownloadHandler() = default;
    DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    // One piece of the body; returning false stops delivery and ends the
    // transfer with an error.
    virtual bool ReceiveData(const uint8_t* data, int dataLength) { return true; }
    // The length of the body that is about to arrive (for a ranged response,
    // the length of the range), before the first piece. Not called when the
    // server gives no length.
    virtual void ReceiveContentLength(int64_t contentLength) {}
    // The end of the transfer, successful or not.
    virtual void CompleteContent() {}
    virtual float GetProgress() { return 0.0f; }
    // The body, for handlers that keep it; absent for streaming handlers.
    virtual std::optional<std::vector<uint8_t>> GetData() { return std::nullopt; }
    // The body as text (UTF-8, as received); absent when GetData is.
    virtual std::optional<std::string> GetText() {
        auto data = GetData();
        if (!data) return std::nullopt;
        return std::string(data->begin(), data->end());
    }
    // Why ReceiveData refused a piece; the request reports it as its error.
    virtual std::string GetErrorMessage() { return {}; }
};

}  // namespace rovane::engine
