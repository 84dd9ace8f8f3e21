/*
 * Keeps one process-wide table that maps integer handles to script events, each stored with a weak
 * reference to its owner. HandleOf wraps a native UI event in a binding and gives the same handle
 * again for the same event, while Register stores an event made by the caller. Both first sweep
 * out the entries of destroyed owners, whereas Find and Count leave such entries in place and
 * merely ignore them. One mutex guards the table, and swept events are destroyed only after it is
 * released.
 */
#include "script/script_events.h"

#include <map>
#include <mutex>

namespace script {
namespace {

// A UI event's script listeners, reached through one native listener that the
// binding adds to the event and removes again when the binding goes while
// the event's owner still lives.
class UIEventBinding : public IScriptEvent {
  public:
    // The forwarder holds the listeners weakly, so if it outlives this binding inside the event it
    // does nothing. While it runs, the locked pointer keeps the listeners alive even if the
    // binding goes in the middle of the call.
    UIEventBinding(engine::UIEvent& event, engine::Object& owner)
        : _event(event), _owner(owner.weak_from_this()), _listeners(std::make_shared<ScriptListeners<>>()) {
        _forwarder = event.AddListener([listeners = std::weak_ptr<ScriptListeners<>>(_listeners)] {
            if (auto alive = listeners.lock()) alive->Invoke();
        });
    }
    // The event is held by plain reference, so it is touched only if the owner can still be locked
    // and is not marked destroyed. The local pointer keeps the owner in memory until the forwarder
    // is removed.
    ~UIEventBinding() override {
        auto owner = _owner.lock();
        if (owner && !owner->IsDestroyed()) _event.RemoveListener(_forwarder);
    }

    void AddListener(MonoObject* listener) override { _listeners->AddListener(listener); }
    bool RemoveListener(MonoObject* listener) override { return _listeners->RemoveListener(listener); }
    void RemoveAllListeners() override { _listeners->RemoveAllListeners(); }
    size_t ListenerCount() const override { return _listeners->Count(); }
    // Raises only the native event; the forwarder then reaches the script listeners. Calling them
    // here as well would run them twice.
    void Invoke(MonoObject*) override { _event.Invoke(); }

  private:
    engine::UIEvent& _event;
    std::weak_ptr<engine::Object> _owner;
    std::shared_ptr<ScriptListeners<>> _listeners;
    int _forwarder = 0;
};

// The owner is weak so that the table never keeps an engine object alive. The event is shared so
// that a caller of Find can go on using it after the entry is swept.
struct Entry {
    std::weak_ptr<engine::Object> owner;
    std::shared_ptr<IScriptEvent> event;
    const void* key = nullptr;  // the UI event bound, or null
};

// Each entry with a key also has its handle in byEvent, and Add and Sweep must keep the two maps
// in step. Handles count up from 1 and are not reused, so a stale handle cannot come to mean a
// newer event.
struct Registry {
    std::mutex mutex;
    std::map<int64_t, Entry> entries;
    std::map<const void*, int64_t> byEvent;
    int64_t next = 1;

    static bool Alive(const Entry& entry) {
        auto owner = entry.owner.lock();
        return owner && !owner->IsDestroyed();
    }

    // Drops the events of destroyed owners; the caller holds the lock.
    void Sweep(std::vector<std::shared_ptr<IScriptEvent>>& released) {
        for (auto it = entries.begin(); it != entries.end();) {
            if (Alive(it->second)) {
                ++it;
                continue;
            }
            // Without this, a new event placed at the address of a dead one would be given the old
            // handle.
            if (it->second.key != nullptr) byEvent.erase(it->second.key);
            // Handed to the caller so that destructors run without the lock; the mutex is not
            // recursive, so one that came back to this registry would block.
            released.push_back(std::move(it->second.event));
            it = entries.erase(it);
        }
    }

    int64_t Add(Entry entry) {
        const int64_t handle = next++;
        // The key must be read before the entry is moved into the map on the next line.
        if (entry.key != nullptr) byEvent[entry.key] = handle;
        entries.emplace(handle, std::move(entry));
        return handle;
    }
};

Registry& Events() {
    static Registry registry;
    return registry;
}

}  // namespace

int64_t ScriptEvents::HandleOf(engine::UIEvent& event, engine::Object& owner) {
    Registry& registry = Events();
    std::vector<std::shared_ptr<IScriptEvent>> released;  // destroyed outside the lock
    std::lock_guard lock(registry.mutex);
    registry.Sweep(released);
    // A repeated call stops here, so an event gets one binding and one forwarder however often its
    // handle is asked for.
    if (auto found = registry.byEvent.find(&event); found != registry.byEvent.end()) return found->second;
    return registry.Add({owner.weak_from_this(), std::make_shared<UIEventBinding>(event, owner), &event});
}

// Entries made here have no key, so registering the same event twice gives two handles.
int64_t ScriptEvents::Register(std::shared_ptr<IScriptEvent> event, engine::Object& owner) {
    if (!event) throw std::invalid_argument("no event to register");
    Registry& registry = Events();
    std::vector<std::shared_ptr<IScriptEvent>> released;
    std::lock_guard lock(registry.mutex);
    registry.Sweep(released);
    return registry.Add({owner.weak_from_this(), std::move(event), nullptr});
}

std::shared_ptr<IScriptEvent> ScriptEvents::Find(int64_t handle) {
    Registry& registry = Events();
    std::lock_guard lock(registry.mutex);
    auto found = registry.entries.find(handle);
    // The owner is checked here because a dead owner's entry stays in the table until the next
    // HandleOf or Register.
    if (found == registry.entries.end() || !Registry::Alive(found->second)) return nullptr;
    return found->second.event;
}

size_t ScriptEvents::Count() {
    Registry& registry = Events();
    std::lock_guard lock(registry.mutex);
    size_t alive = 0;
    for (const auto& entry : registry.entries) alive += Registry::Alive(entry.second) ? 1 : 0;
    return alive;
}

}  // namespace script
