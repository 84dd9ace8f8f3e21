// A UI event with listeners (a button's onClick, a slider's onValueChanged):
// listeners run in the order they were added with the event's arguments.
// Invoke() works on a snapshot, so a listener may add or remove listeners
// (the change applies to the next Invoke). A listener that throws is logged
// (engine exception log) and the others still run, as an input system would
// do with a faulty click handler. Owned by its component; main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace rovane::engine {

namespace detail {
// Logs a listener's failure at the engine's exception level.
void LogListenerFailure(std::exception_ptr error);
}  // namespace detail

template <typename... A>
class BasicUIEvent {
  public:
    using Listener = std::function<void(A...)>;

    BasicUIEvent() = default;
    BasicUIEvent(const BasicUIEvent&) = delete;
    BasicUIEvent& operator=(const BasicUIEvent&) = delete;

    // Returns an id for RemoveListener. An empty listener is ignored (id 0).
    int AddListener(Listener listener) {
        if (!listener) return 0;
        const int id = _nextId++;
        _listeners.emplace_back(id, std::make_shared<const Listener>(std::move(listener)));
        return id;
    }

    // False when no listener has that id.
    bool RemoveListener(int id) {
        auto found = std::find_if(_listeners.begin(), _listeners.end(),
                                  [id](const auto& entry) { return entry.first == id; });
        if (found == _listeners.end()) return false;
        _listeners.erase(found);
        return true;
    }

    void RemoveAllListeners() { _listeners.clear(); }

    void Invoke(A... arguments) {
        // A lone listener (the usual button) is held on its own, without a copy of the list.
        if (_listeners.size() == 1) {
            const std::shared_ptr<const Listener> only = _listeners.front().second;
            Call(*only, arguments...);
            return;
        }
        const auto snapshot = _listeners;
        for (const auto& entry : snapshot) Call(*entry.second, arguments...);
    }

    size_t ListenerCount() const { return _listeners.size(); }

  private:
    static void Call(const Listener& listener, A... arguments) {
        try {
            listener(arguments...);
        } catch (...) {
            detail::LogListenerFailure(std::current_exception());
        }
    }

    // Shared, so that a snapshot copies no callback.
    std::vector<std::pair<int, std::shared_ptr<const Listener>>> _listeners;
    int _nextId = 1;
};

// A click or a change without a value.
using UIEvent = BasicUIEvent<>;
// A change that carries the new value.
template <typename T>
using UIValueEvent = BasicUIEvent<T>;

}  // namespace rovane::engine
