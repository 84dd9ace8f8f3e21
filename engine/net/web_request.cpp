/*
 * Drives one libcurl transfer from set-up to completion. SendWebRequest hands the request to a
 * WebRequests system, which calls PrepareTransfer; libcurl then feeds header lines to OnHeader and
 * body pieces to OnBody while the system performs. FinishTransfer settles the outcome, tells the
 * handler that the content is complete and wakes the waiters, while Abort ends the request without
 * that handler call. These steps share _error: status and transport failures fill it only when it
 * is empty, but a failing handler or Abort overwrites it.
 */
#include "engine/net/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <stdexcept>

#include "base/format.h"
#include "base/log.h"
#include "base/utf8.h"
#include "engine/net/web_request_async_operation.h"
#include "engine/net/web_requests.h"

namespace rovane::engine {
namespace {

bool IsFileUrl(const std::string& url) {
    return base::EqualsIgnoreCase(std::string_view(url).substr(0, 7), "file://");
}

// "bytes=A-" or "bytes=A-B" as libcurl's range text "A-" / "A-B"; other forms
// (suffix or several ranges) are not offered for local files.
std::optional<std::string> FileRange(const std::string& header) {
    std::string value(base::Trim(header));
    if (!base::EqualsIgnoreCase(std::string_view(value).substr(0, 6), "bytes=")) return std::nullopt;
    std::string range = value.substr(6);
    size_t dash = range.find('-');
    if (dash == std::string::npos || dash == 0) return std::nullopt;
    auto digits = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    };
    // An empty end passes the digit test, which lets "bytes=100-" through as "100-". In
    // "bytes=0-1,5-6" the part after the first dash is "1,5-6", whose comma fails it.
    if (!digits(std::string_view(range).substr(0, dash)) ||
        !digits(std::string_view(range).substr(dash + 1))) {
        return std::nullopt;
    }
    return range;
}

// Callers pass only codes of 400 or more, so the default case has just two classes to tell apart.
const char* ReasonPhrase(long code) {
    switch (code) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 410:
            return "Gone";
        case 416:
            return "Range Not Satisfiable";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return code < 500 ? "Client Error" : "Server Error";
    }
}

}  // namespace

// Owns what libcurl uses during a transfer. libcurl keeps pointers to the header list and the
// error buffer instead of copying them, so both must outlive the handle, and the destructor cleans
// up the handle first.
struct WebRequest::EasyHandle {
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~EasyHandle() {
        if (curl) curl_easy_cleanup(curl);
        if (headers) curl_slist_free_all(headers);
    }
};

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_shared<WebRequest>(Passkey{}, std::move(url), "GET");
}

std::shared_ptr<WebRequest> WebRequest::Head(std::string url) {
    return std::make_shared<WebRequest>(Passkey{}, std::move(url), "HEAD");
}

WebRequest::WebRequest(Passkey, std::string url, std::string method)
    : _url(std::move(url)), _method(std::move(method)) {}

WebRequest::~WebRequest() {
    // In flight the system holds a reference, so the request cannot die there;
    // what is left is to tell waiters that it will never finish.
    if (_operation) _operation->MarkDone();
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    for (auto& header : _requestHeaders) {
        if (base::EqualsIgnoreCase(header.first, name)) {
            header.second = value;
            return;
        }
    }
    _requestHeaders.emplace_back(name, value);
}

std::optional<std::string> WebRequest::GetRequestHeader(const std::string& name) const {
    for (const auto& header : _requestHeaders) {
        if (base::EqualsIgnoreCase(header.first, name)) return header.second;
    }
    return std::nullopt;
}

std::optional<std::string> WebRequest::GetResponseHeader(const std::string& name) const {
    // OnHeader stores names in lower case, so the lookup must lower its key too.
    auto found = _responseHeaders.find(base::ToLowerAscii(name));
    if (found == _responseHeaders.end()) return std::nullopt;
    return found->second;
}

void WebRequest::SetDownloadHandler(std::shared_ptr<DownloadHandler> handler) {
    _handler = std::move(handler);
}

// The order of the tests decides: a handler failure outranks a 404 that came with it, and an
// aborted request counts as a ConnectionError even when its status was 400 or more.
WebRequest::Result WebRequest::result() const {
    if (!_done) return Result::InProgress;
    if (_error.empty()) return Result::Success;
    if (_handlerFailed) return Result::DataProcessingError;
    if (_responseCode >= 400 && !_aborted) return Result::ProtocolError;
    return Result::ConnectionError;
}

float WebRequest::downloadProgress() const {
    if (_done) return 1.0f;
    if (_contentLength <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(_downloaded) / static_cast<double>(_contentLength));
}

std::shared_ptr<AsyncOperation> WebRequest::SendWebRequest() {
    WebRequests* system = WebRequests::Current();
    if (!system) throw std::logic_error("No web request system exists to send " + _url);
    return SendWebRequest(*system);
}

std::shared_ptr<AsyncOperation> WebRequest::SendWebRequest(WebRequests& system) {
    if (_sent) throw std::logic_error("The web request was already sent: " + _url);
    // Never reset, so a request object serves for one transfer.
    _sent = true;
    _operation = std::make_shared<WebRequestAsyncOperation>(weak_from_this());
    // Add can finish the request at once when libcurl refuses the handle, and a completion
    // callback may then drop the request. The local copy keeps the operation to return.
    auto operation = _operation;
    system.Add(shared_from_this());
    return operation;
}

void WebRequest::Abort() {
    if (_done) return;
    // Set before Remove, because inside a libcurl callback Remove only queues the request, and
    // OnBody must refuse further data until the queue is worked off.
    _aborted = true;
    _error = ABORTED;
    // Remove may drop the system's reference and completion callbacks the caller's, yet MarkDone
    // still needs the object.
    auto keepAlive = shared_from_this();
    if (_system) _system->Remove(*this);
    MarkDone();
}

void WebRequest::Dispose() {
    Abort();
    _handler.reset();
}

CURL* WebRequest::PrepareTransfer(WebRequests& system) {
    _easy = std::make_unique<EasyHandle>();
    CURL* curl = curl_easy_init();
    if (!curl) throw std::runtime_error("Cannot create a transfer for " + _url);
    _easy->curl = curl;
    _system = &system;

    curl_easy_setopt(curl, CURLOPT_URL, _url.c_str());
    curl_easy_setopt(curl, CURLOPT_PRIVATE, this);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, _easy->errorBuffer);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 32L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // A capped transfer takes small pieces, so the debt of one is a short wait.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, static_cast<long>(_cap ? _cap->PieceSize() : 256L * 1024L));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeout));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(lowSpeedLimit));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(lowSpeedTime));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WebRequest::WriteCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &WebRequest::HeaderCallback);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    if (_method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);

    bool file = IsFileUrl(_url);
    // An empty "Expect:" stops libcurl from waiting for "100 Continue".
    _easy->headers = curl_slist_append(_easy->headers, "Expect:");
    for (const auto& [name, value] : _requestHeaders) {
        if (file && base::EqualsIgnoreCase(name, "Range")) {
            // libcurl copies this string, so the local range may go out of scope. A form that
            // FileRange rejects sets no range, and the whole file is read.
            if (auto range = FileRange(value)) curl_easy_setopt(curl, CURLOPT_RANGE, range->c_str());
            continue;
        }
        // libcurl takes "Name;" as a header with an empty value; "Name:" with nothing after it
        // would remove the header instead.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        _easy->headers = curl_slist_append(_easy->headers, line.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, _easy->headers);
    return curl;
}

CURL* WebRequest::easyHandle() const {
    return _easy ? _easy->curl : nullptr;
}

// Frees the easy handle, so a handle that was added to the multi handle must be removed from it
// first.
void WebRequest::Detach() {
    _system = nullptr;
    _easy.reset();
}

// The returned count is the answer to libcurl: anything but the full length, apart from the pause
// code, fails the transfer.
size_t WebRequest::WriteCallback(char* data, size_t size, size_t count, void* self) {
    return static_cast<WebRequest*>(self)->OnBody(data, size * count);
}

size_t WebRequest::HeaderCallback(char* data, size_t size, size_t count, void* self) {
    return static_cast<WebRequest*>(self)->OnHeader(data, size * count);
}

// Called for each body piece and once more at the end, which covers an empty body. The flag is set
// only when a length is known, so an unknown one is asked for again, while the handler hears of it
// at most once. An exception from the handler is logged here and does not fail the transfer.
void WebRequest::ReportContentLength() noexcept {
    if (_contentLengthReported || !_easy) return;
    curl_off_t length = -1;
    if (curl_easy_getinfo(_easy->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
        length < 0) {
        return;
    }
    _contentLengthReported = true;
    _contentLength = length;
    if (!_handler) return;
    try {
        _handler->ReceiveContentLength(length);
    } catch (const std::exception& failure) {
        base::Debug::LogException(failure);
    } catch (...) {
        base::Debug::LogException("Unknown exception from a download handler");
    }
}

// Runs inside libcurl: nothing may escape, and the request must not be removed
// from the multi handle here (Abort defers that to the system).
size_t WebRequest::OnBody(const char* data, size_t length) noexcept {
    if (_aborted || _done) return 0;
    ReportContentLength();
    // The handler may have aborted the request while it was told the length.
    if (_aborted) return 0;
    if (_cap && length > 0 && !_cap->TryTake(length)) {
        // libcurl keeps the piece and hands it over again once resumed.
        if (_system) _system->NotePaused(*this);
        // Nothing is counted in _downloaded yet, so the second delivery of the piece is not
        // counted twice.
        return CURL_WRITEFUNC_PAUSE;
    }
    if (!_handler) {
        _downloaded += length;
        return length;
    }
    bool more = false;
    try {
        // The handler may call Dispose on this request from ReceiveData, which resets _handler;
        // the copy keeps the handler alive until its call returns.
        auto keepAlive = _handler;
        size_t offset = 0;
        more = true;
        while (more && offset < length) {
            // The handler takes an int, so a longer block is split: 3000000000 bytes would arrive
            // as 2147483647 and then 852516353. A normal piece takes one round.
            int piece = static_cast<int>(std::min<size_t>(length - offset, INT_MAX));
            more = keepAlive->ReceiveData(reinterpret_cast<const uint8_t*>(data) + offset, piece);
            offset += static_cast<size_t>(piece);
            if (_aborted) return 0;
            _downloaded += static_cast<uint64_t>(piece);
        }
    } catch (const std::exception& failure) {
        _error = "Download handler failed: " + std::string(failure.what());
        _handlerFailed = true;
        base::Debug::LogException(failure);
        return 0;
    } catch (...) {
        _error = "Download handler failed";
        _handlerFailed = true;
        base::Debug::LogException("Unknown exception from a download handler");
        return 0;
    }
    if (!more) {
        _handlerFailed = true;
        std::string reason;
        try {
            reason = _handler ? _handler->GetErrorMessage() : std::string();
        } catch (...) {
        }
        // Replaces a status error that OnHeader may have set. Because it is not empty,
        // FinishTransfer will not put libcurl's write error over it.
        _error = reason.empty() ? "The download handler stopped the transfer" : reason;
        return 0;
    }
    return length;
}

size_t WebRequest::OnHeader(const char* data, size_t length) noexcept {
    try {
        std::string_view line(data, length);
        if (line.substr(0, 5) == "HTTP/") {
            // A new response (after a redirect or an interim 1xx) starts over.
            _statusLine = base::Trim(line);
            _responseHeaders.clear();
            return length;
        }
        std::string trimmed(base::Trim(line));
        // The blank line ends a header block, and the status is known by then. The error for a 404
        // is thus set before its body reaches the handler.
        if (trimmed.empty()) {
            long code = 0;
            curl_easy_getinfo(_easy->curl, CURLINFO_RESPONSE_CODE, &code);
            _responseCode = code;
            if (code >= 400 && _error.empty()) _error = StatusError();
            return length;
        }
        size_t colon = trimmed.find(':');
        if (colon != std::string::npos) {
            _responseHeaders[base::ToLowerAscii(base::Trim(std::string_view(trimmed).substr(0, colon)))] =
                base::Trim(std::string_view(trimmed).substr(colon + 1));
        }
    } catch (...) {
        return 0;
    }
    return length;
}

std::string WebRequest::StatusError() const {
    // "HTTP/1.1 404 Not Found": the status line as sent, or with the standard
    // phrase when the server sent none.
    size_t first = _statusLine.find(' ');
    size_t second = first == std::string::npos ? std::string::npos : _statusLine.find(' ', first + 1);
    // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12 and text follows, so the line is
    // returned as it is. "HTTP/2 404" has no second space and becomes "HTTP/2 404 Not Found".
    if (second != std::string::npos && second + 1 < _statusLine.size()) return _statusLine;
    std::string protocol = first == std::string::npos ? "HTTP/1.1" : _statusLine.substr(0, first);
    return base::Format("{0} {1} {2}", protocol, _responseCode, ReasonPhrase(_responseCode));
}

void WebRequest::FinishTransfer(int curlCode) {
    auto keepAlive = shared_from_this();
    long code = 0;
    // A code of 0 means that no response came, and it must not replace a code already noted.
    if (curl_easy_getinfo(_easy->curl, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK && code != 0) {
        _responseCode = code;
    }
    // An error already set stays; otherwise the status comes before libcurl's text, so a 404 whose
    // connection was then cut is reported as a 404.
    if (_error.empty() && _responseCode >= 400) _error = StatusError();
    if (_error.empty() && curlCode != CURLE_OK) {
        // The buffer holds the more detailed text but may be empty. It is part of _easy, so it
        // must be read before Detach.
        _error = _easy->errorBuffer[0] ? std::string(_easy->errorBuffer)
                                       : std::string(curl_easy_strerror(static_cast<CURLcode>(curlCode)));
    }
    // Needs the easy handle, so it also has to come before Detach.
    ReportContentLength();
    Detach();
    // Set before the handler is called, so an Abort from CompleteContent has no effect on the
    // finished request. Waiters are told only by MarkDone below, when the handler has completed
    // its content.
    _done = true;
    if (_handler) {
        auto handler = _handler;
        try {
            // Called after failed transfers too, so a handler cannot take this call as a sign of
            // success.
            handler->CompleteContent();
        } catch (const std::exception& failure) {
            if (_error.empty()) {
                _error = "Download handler failed: " + std::string(failure.what());
                _handlerFailed = true;
            }
            base::Debug::LogException(failure);
        } catch (...) {
            if (_error.empty()) {
                _error = "Download handler failed";
                _handlerFailed = true;
            }
            base::Debug::LogException("Unknown exception from a download handler");
        }
    }
    MarkDone();
}

void WebRequest::MarkDone() {
    _done = true;
    // The operation ignores a second call, so the destructor may repeat this for a request that
    // has already finished.
    if (_operation) _operation->MarkDone();
}

float WebRequestAsyncOperation::Progress() const {
    if (_done) return 1.0f;
    // The operation holds the request weakly, so polling it does not keep the request alive; 0 is
    // given when the request is gone but the operation is not yet marked done.
    auto request = _request.lock();
    return request ? request->downloadProgress() : 0.0f;
}

}  // namespace rovane::engine
