#include "engine/net/web_requests.h"

#include <curl/curl.h>

#include <algorithm>
#include <stdexcept>

#include "base/log.h"
#include "engine/core/engine.h"
#include "engine/net/web_request.h"

namespace rovane::engine {
namespace {

WebRequests* g_current = nullptr;

// libcurl's global set-up runs once per process before the first handle.
void InitializeCurl() {
    static const bool initialized = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)initialized;
}

}  // namespace

WebRequests::WebRequests() {
    InitializeCurl();
    _multi = curl_multi_init();
    if (!_multi) throw std::runtime_error("Cannot create the web request system");
    if (!g_current) g_current = this;
}

WebRequests::~WebRequests() {
    if (g_current == this) g_current = nullptr;
    auto active = std::move(_active);
    auto pending = std::move(_pendingAdd);
    _active.clear();
    _pendingAdd.clear();
    for (auto& [curl, request] : active) {
        curl_multi_remove_handle(_multi, curl);
        request->Detach();
        request->Abort();
    }
    for (auto& request : pending) {
        request->Detach();
        request->Abort();
    }
    _pendingRemove.clear();
    curl_multi_cleanup(_multi);
}

WebRequests* WebRequests::Current() {
    if (!g_current) {
        // The new system installs itself as the current one.
        if (Engine* engine = Engine::Current()) engine->AdoptIoSource(std::make_unique<WebRequests>());
    }
    return g_current;
}

void WebRequests::Add(std::shared_ptr<WebRequest> request) {
    if (_inPerform) {
        // libcurl refuses new handles from inside its callbacks.
        request->_system = this;
        _pendingAdd.push_back(std::move(request));
        return;
    }
    Attach(request);
}

void WebRequests::Attach(const std::shared_ptr<WebRequest>& request) {
    CURL* curl = request->PrepareTransfer(*this);
    CURLMcode code = curl_multi_add_handle(_multi, curl);
    if (code != CURLM_OK) {
        request->_error = curl_multi_strerror(code);
        request->FinishTransfer(CURLE_OK);
        return;
    }
    _active.emplace(curl, request);
}

void WebRequests::Remove(WebRequest& request) {
    auto pending = std::find_if(_pendingAdd.begin(), _pendingAdd.end(),
                                [&](const auto& candidate) { return candidate.get() == &request; });
    if (pending != _pendingAdd.end()) {
        request.Detach();
        _pendingAdd.erase(pending);
        return;
    }
    CURL* curl = request.easyHandle();
    if (!curl) return;
    auto found = _active.find(curl);
    if (found == _active.end()) return;
    if (_inPerform) {
        // Removing a handle from inside a libcurl callback is not allowed:
        // the request already refuses further data; drop it after the call.
        _pendingRemove.push_back(found->second);
        return;
    }
    auto keepAlive = found->second;
    _active.erase(found);
    curl_multi_remove_handle(_multi, curl);
    request.Detach();
}

void WebRequests::NotePaused(WebRequest& request) {
    _paused.push_back(request.weak_from_this());
}

void WebRequests::ResumePaused() {
    if (_paused.empty()) return;
    auto paused = std::move(_paused);
    _paused.clear();
    for (size_t i = 0; i < paused.size(); ++i) {
        auto request = paused[i].lock();
        if (!request || request->isDone() || request->easyHandle() == nullptr ||
            !_active.contains(request->easyHandle()))
            continue;
        if (!request->bandwidthCap() || !request->bandwidthCap()->Ready()) {
            _paused.push_back(paused[i]);
            continue;
        }
        // Hands the kept piece over at once, which may pause the request
        // again (it then joins the end of the queue).
        curl_easy_pause(request->easyHandle(), CURLPAUSE_CONT);
    }
}

std::chrono::nanoseconds WebRequests::UntilResume(std::chrono::nanoseconds limit) {
    for (const auto& entry : _paused) {
        auto request = entry.lock();
        if (!request || !request->bandwidthCap()) continue;
        limit = std::min(limit, request->bandwidthCap()->TimeUntilReady());
    }
    return limit;
}

void WebRequests::Perform() {
    if (_active.empty()) return;
    int running = 0;
    _inPerform = true;
    ResumePaused();
    curl_multi_perform(_multi, &running);
    _inPerform = false;
    ApplyDeferred();
}

void WebRequests::ApplyDeferred() {
    auto removals = std::move(_pendingRemove);
    _pendingRemove.clear();
    for (auto& request : removals) Remove(*request);
    auto additions = std::move(_pendingAdd);
    _pendingAdd.clear();
    for (auto& request : additions) {
        if (!request->isDone()) Attach(request);
    }
}

void WebRequests::FinishEnded() {
    std::vector<std::pair<std::shared_ptr<WebRequest>, CURLcode>> ended;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto found = _active.find(message->easy_handle);
        if (found == _active.end()) continue;
        ended.emplace_back(found->second, message->data.result);
        _active.erase(found);
        curl_multi_remove_handle(_multi, message->easy_handle);
    }
    // Handlers and completion callbacks may send, abort or drop requests; the
    // list above holds what they may touch.
    for (auto& [request, code] : ended) {
        if (request->isDone()) {
            request->Detach();
            continue;
        }
        request->FinishTransfer(code);
    }
}

void WebRequests::Poll() {
    ApplyDeferred();
    Perform();
    FinishEnded();
    ApplyDeferred();
}

void WebRequests::Wait(std::chrono::nanoseconds timeout) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + timeout;
    while (true) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return;
        // A paused transfer makes no socket activity: wake when it may go on.
        left = std::max(std::chrono::milliseconds(1),
                        std::chrono::ceil<std::chrono::milliseconds>(UntilResume(left)));
        int events = 0;
        CURLMcode code = curl_multi_poll(
            _multi, nullptr, 0, static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX)), &events);
        if (code != CURLM_OK) return;
        if (_woken.exchange(false)) return;
        Perform();
        // A transfer that ended is finished now, not at the next frame: its
        // handler and completion callbacks run here (this is the main thread),
        // so whatever they start next starts at once.
        FinishEnded();
        ApplyDeferred();
    }
}

void WebRequests::Wakeup() {
    _woken = true;
    curl_multi_wakeup(_multi);
}

}  // namespace rovane::engine
