// The script side of one engine event's listener list: script delegates added
// here are converted through their own domain's convertor for the event's
// native callback type (EventCallbackName<A...>), so the registered convertor
// decides what a listener does when it fails (the parameterless one catches
// the exception and raises it later on the main thread). RemoveListener finds
// a listener by managed delegate equality, so a new delegate of the same
// method and target removes it, as in C#. Invoke runs a snapshot of the
// listeners in the order they were added; a failure that still escapes one is
// logged at exception level and the others run. Main thread, like the events.
#pragma once

#include <mono/metadata/object.h>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "base/log.h"
#include "script/runtime/native_callbacks.h"
#include "script/runtime/script_object.h"

namespace rovane::script {

namespace detail {
// Managed Equals of two objects (false when either is null).
bool ManagedEquals(MonoObject* a, MonoObject* b);
// Reports a failure at the engine log's exception level.
void LogException(std::exception_ptr error);
}  // namespace detail

template <typename... A>
class ScriptListeners {
  public:
    using Callback = std::function<void(A...)>;

    ScriptListeners() = default;
    ScriptListeners(const ScriptListeners&) = delete;
    ScriptListeners& operator=(const ScriptListeners&) = delete;

    // std::invalid_argument when the delegate is null or its domain cannot
    // convert it; nothing is added then.
    void AddListener(MonoObject* listener) {
        auto entry = std::make_shared<Entry>();
        entry->callback = ConvertScriptDelegate<Callback>(EventCallbackName<A...>::VALUE, listener);
        entry->listener = ScriptObject::Wrap(listener);
        _entries.push_back(std::move(entry));
    }

    // Removes the last listener equal to `listener`; false when none is.
    bool RemoveListener(MonoObject* listener) {
        for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
            if (detail::ManagedEquals((*it)->listener.Get(), listener)) {
                _entries.erase(std::next(it).base());
                return true;
            }
        }
        return false;
    }

    void RemoveAllListeners() { _entries.clear(); }
    size_t Count() const { return _entries.size(); }

    void Invoke(A... arguments) const {
        // A lone listener (the usual button) is held on its own, without a copy of the list.
        if (_entries.size() == 1) {
            const std::shared_ptr<Entry> only = _entries.front();
            Call(*only, arguments...);
            return;
        }
        const auto snapshot = _entries;
        for (const auto& entry : snapshot) Call(*entry, arguments...);
    }

  private:
    struct Entry {
        ScriptObject listener;
        Callback callback;
    };

    static void Call(const Entry& entry, A... arguments) {
        try {
            entry.callback(arguments...);
        } catch (...) {
            detail::LogException(std::current_exception());
        }
    }
    std::vector<std::shared_ptr<Entry>> _entries;
};

}  // namespace rovane::script
