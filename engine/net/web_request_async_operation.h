// The pending operation of a sent web request, what a stepped routine waits
// on. It stays valid after its request is released: it then reports done.
// Created and completed by WebRequest; main thread only.
#pragma once

#include <memory>

#include "engine/core/async_operation.h"

namespace rovane::engine {

class WebRequest;

class WebRequestAsyncOperation : public AsyncOperation {
  public:
    explicit WebRequestAsyncOperation(std::weak_ptr<WebRequest> request) : _request(std::move(request)) {}

    bool IsDone() const override { return _done; }
    float Progress() const override;
    // The request, while someone still holds it.
    std::shared_ptr<WebRequest> webRequest() const { return _request.lock(); }

  private:
    friend class WebRequest;
    void MarkDone() {
        if (_done) return;
        _done = true;
        RaiseCompleted();
    }

    std::weak_ptr<WebRequest> _request;
    bool _done = false;
};

}  // namespace rovane::engine
