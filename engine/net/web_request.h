// One HTTP(S) or file:// request of the engine: GET or HEAD with request
// headers, a streaming body receiver (DownloadHandler), abort, and the state a
// caller polls: `isDone`, `error` (empty on success; "HTTP/1.1 404 Not Found"
// for a status of 400 or more; libcurl's text for a transport failure),
// `responseCode`, `downloadedBytes` (body bytes of this request only) and
// `downloadProgress`. Requests live in shared_ptrs (Get/Head); the web request
// system (WebRequests) keeps a request alive while it is in flight. The
// request owns its handler until Dispose(). Certificate checks stay on; the
// 100-continue handshake is off; redirects are followed to http(s) only.
// Requests given one BandwidthCap receive at most its rate together: a request
// whose piece finds the cap's bucket empty is paused by its system until the
// bucket refills. Main thread only: handler calls arrive while the system is
// serviced.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/bandwidth_cap.h"
#include "engine/net/download_handler.h"

using CURL = void;
struct curl_slist;

namespace rovane::engine {

class WebRequests;
class WebRequestAsyncOperation;
class AsyncOperation;

class WebRequest : public std::enable_shared_from_this<WebRequest> {
    struct Passkey {};

  public:
    static constexpr const char* ABORTED = "Request aborted";

    // How a request ended: still running, success, the transport failed (no
    // connection, cut, timed out, aborted), the server answered 400 or more,
    // or the download handler refused or failed.
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Head(std::string url);

    WebRequest(Passkey, std::string url, std::string method);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return _url; }
    const std::string& method() const { return _method; }

    // Replaces a header of the same name (names compare ignoring case). A
    // "Range" header on a file:// URL selects the bytes of the file.
    void SetRequestHeader(const std::string& name, const std::string& value);
    std::optional<std::string> GetRequestHeader(const std::string& name) const;
    // Headers of the final response (after redirects), names ignoring case.
    std::optional<std::string> GetResponseHeader(const std::string& name) const;

    void SetDownloadHandler(std::shared_ptr<DownloadHandler> handler);
    const std::shared_ptr<DownloadHandler>& downloadHandler() const { return _handler; }

    // Settings, read when the request is sent. `timeout` bounds the whole
    // transfer (0: none); a transfer slower than `lowSpeedLimit` bytes per
    // second for `lowSpeedTime` seconds fails, so a stalled server cannot hang
    // an update forever.
    int timeout = 0;
    int connectTimeout = 30;
    int lowSpeedLimit = 1;
    int lowSpeedTime = 60;
    // Shared with the other requests it limits; none: no limit.
    void SetBandwidthCap(std::shared_ptr<BandwidthCap> cap) { _cap = std::move(cap); }
    const std::shared_ptr<BandwidthCap>& bandwidthCap() const { return _cap; }

    // Starts the transfer on WebRequests::Current() (or on `system`). Throws
    // std::logic_error when sent twice or when no system exists.
    std::shared_ptr<AsyncOperation> SendWebRequest();
    std::shared_ptr<AsyncOperation> SendWebRequest(WebRequests& system);

    // Ends the transfer at once: done, error "Request aborted", no further
    // handler calls. No effect on a finished request.
    void Abort();
    // Abort() and release the handler.
    void Dispose();

    const std::string& error() const { return _error; }
    Result result() const;
    bool isDone() const { return _done; }
    uint64_t downloadedBytes() const { return _downloaded; }
    float downloadProgress() const;
    long responseCode() const { return _responseCode; }

  private:
    friend class WebRequests;
    struct EasyHandle;

    // Called by WebRequests.
    CURL* PrepareTransfer(WebRequests& system);
    void FinishTransfer(int curlCode);
    void Detach();
    CURL* easyHandle() const;

    static size_t WriteCallback(char* data, size_t size, size_t count, void* self);
    static size_t HeaderCallback(char* data, size_t size, size_t count, void* self);
    size_t OnBody(const char* data, size_t length) noexcept;
    size_t OnHeader(const char* data, size_t length) noexcept;
    void ReportContentLength() noexcept;
    void MarkDone();
    std::string StatusError() const;

    std::string _url;
    std::string _method;
    std::vector<std::pair<std::string, std::string>> _requestHeaders;
    std::map<std::string, std::string> _responseHeaders;
    std::shared_ptr<DownloadHandler> _handler;
    std::shared_ptr<BandwidthCap> _cap;
    std::shared_ptr<WebRequestAsyncOperation> _operation;
    std::unique_ptr<EasyHandle> _easy;
    WebRequests* _system = nullptr;

    std::string _error;
    std::string _statusLine;
    bool _sent = false;
    bool _done = false;
    bool _aborted = false;
    bool _handlerFailed = false;
    bool _contentLengthReported = false;
    uint64_t _downloaded = 0;
    int64_t _contentLength = -1;
    long _responseCode = 0;
};

}  // namespace rovane::engine
