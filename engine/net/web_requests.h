// The engine's web request system: one libcurl multi handle shared by every
// request, so connections are kept alive and reused (HTTP/1.1). It is an
// IoSource: the frame loop calls Poll() once per frame, which moves transfers
// forward, hands body pieces to the requests' handlers and finishes the
// transfers that ended (CompleteContent, done flags, completion callbacks);
// between frames Wait() sleeps in curl_multi_poll and keeps the transfers
// flowing until the timeout, so the loop never spins and bodies stream at
// full speed. Wait() finishes the transfers that end while it waits as well,
// so a request becomes done when its last byte arrives, and what its
// callbacks start (the next download) starts then, not at the next frame.
// Both run on the main thread.
//
// The system keeps each in-flight request alive. While it lives, the first
// system created is WebRequests::Current(), used by WebRequest::SendWebRequest();
// when there is none and an engine runs, Current() makes one that the engine
// owns and services (Engine::AdoptIoSource). A system made by hand is
// serviced by whoever made it (Poll/Wait directly, or Engine::AddIoSource).
// Requests paused by their bandwidth cap are resumed here, in the order they
// were paused, once their cap has refilled; Wait() wakes up for that.
// Main thread only, except Wakeup(), which any thread may call.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/io_source.h"

using CURLM = void;
using CURL = void;

namespace rovane::engine {

class WebRequest;

class WebRequests : public IoSource {
  public:
    WebRequests();
    ~WebRequests() override;
    WebRequests(const WebRequests&) = delete;
    WebRequests& operator=(const WebRequests&) = delete;

    // The system requests are sent on: the first one alive, else a new one
    // owned by the running engine; null with neither.
    static WebRequests* Current();

    void Poll() override;
    void Wait(std::chrono::nanoseconds timeout) override;
    // Makes a Wait() in progress (or the next one) return early.
    void Wakeup() override;

    // Requests sent and not yet finished.
    size_t activeCount() const { return _active.size() + _pendingAdd.size(); }

  private:
    friend class WebRequest;
    void Add(std::shared_ptr<WebRequest> request);
    void Remove(WebRequest& request);
    void Perform();
    void FinishEnded();
    void ApplyDeferred();
    void Attach(const std::shared_ptr<WebRequest>& request);
    // From a body callback: `request` returned the pause code.
    void NotePaused(WebRequest& request);
    // Resumes the paused requests whose caps allow it again.
    void ResumePaused();
    // The time until a paused request may go on; `limit` when none is paused.
    std::chrono::nanoseconds UntilResume(std::chrono::nanoseconds limit);

    CURLM* _multi = nullptr;
    std::unordered_map<CURL*, std::shared_ptr<WebRequest>> _active;
    std::vector<std::shared_ptr<WebRequest>> _pendingAdd;
    std::vector<std::shared_ptr<WebRequest>> _pendingRemove;
    std::vector<std::weak_ptr<WebRequest>> _paused;
    bool _inPerform = false;
    std::atomic<bool> _woken{false};
};

}  // namespace rovane::engine
