#include "engine/ui/ui_event.h"

#include <algorithm>
#include <exception>

#include "base/log.h"

namespace engine {

int UIEvent::AddListener(Listener listener) {
    if (!listener) return 0;
    const int id = _nextId++;
    _listeners.emplace_back(id, std::move(listener));
    return id;
}

bool UIEvent::RemoveListener(int id) {
    auto found = std::find_if(_listeners.begin(), _listeners.end(), [id](const auto& entry) { return entry.first == id; });
    if (found == _listeners.end()) return false;
    _listeners.erase(found);
    return true;
}

void UIEvent::RemoveAllListeners() { _listeners.clear(); }

void UIEvent::Invoke() {
    const auto snapshot = _listeners;
    for (const auto& entry : snapshot) {
        try {
            entry.second();
        } catch (const std::exception& error) {
            base::Debug::LogException(error);
        } catch (...) {
            base::Debug::LogException("unknown exception in a UI event listener");
        }
    }
}

}  // namespace engine
