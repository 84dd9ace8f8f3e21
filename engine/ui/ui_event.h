// A UI event with listeners (a button's onClick): listeners run in the order
// they were added. Invoke() works on a snapshot, so a listener may add or
// remove listeners (the change applies to the next Invoke). A listener that
// throws is logged (engine exception log) and the others still run, as an
// input system would do with a faulty click handler. Owned by its component;
// main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class UIEvent {
public:
    using Listener = std::function<void()>;

    UIEvent() = default;
    UIEvent(const UIEvent&) = delete;
    UIEvent& operator=(const UIEvent&) = delete;

    // Returns an id for RemoveListener. An empty listener is ignored (id 0).
    int AddListener(Listener listener);
    // False when no listener has that id.
    bool RemoveListener(int id);
    void RemoveAllListeners();
    void Invoke();
    size_t ListenerCount() const { return _listeners.size(); }

private:
    std::vector<std::pair<int, Listener>> _listeners;
    int _nextId = 1;
};

}  // namespace engine
