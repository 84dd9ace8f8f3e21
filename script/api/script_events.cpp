/*
 * Maps an event's address to a number that scripts can hold, and that number back to its binding.
 * Bind sweeps out entries whose owner is gone, then returns the existing handle or makes a new
 * binding. Find and Count skip dead owners and leave their removal to the next Bind.
 */
#include "script/api/script_events.h"

#include <map>
#include <mutex>

namespace rovane::script {
namespace {

struct Entry {
    std::weak_ptr<engine::Object> owner;
    std::shared_ptr<IScriptEvent> event;
    const void* key = nullptr;  // the UI event bound
};

struct Registry {
    std::mutex mutex;
    std::map<int64_t, Entry> entries;
    std::map<const void*, int64_t> byEvent;
    // Counts up and is not reused, so a stale handle cannot come to mean another event; 0 is not
    // handed out.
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
            // A new event may later be allocated at the same address; a leftover key would give it
            // the dead event's handle.
            byEvent.erase(it->second.key);
            released.push_back(std::move(it->second.event));
            it = entries.erase(it);
        }
    }

    int64_t Add(Entry entry) {
        const int64_t handle = next++;
        byEvent[entry.key] = handle;
        entries.emplace(handle, std::move(entry));
        return handle;
    }
};

Registry& Events() {
    static Registry registry;
    return registry;
}

}  // namespace

int64_t ScriptEvents::Bind(const void* event, engine::Object& owner,
                           const std::function<std::shared_ptr<IScriptEvent>()>& bind) {
    Registry& registry = Events();
    // Must be declared before the lock: locals are destroyed in reverse order, so the mutex is
    // free again when the bindings' destructors run.
    std::vector<std::shared_ptr<IScriptEvent>> released;  // destroyed outside the lock
    std::lock_guard lock(registry.mutex);
    registry.Sweep(released);
    if (auto found = registry.byEvent.find(event); found != registry.byEvent.end()) return found->second;
    // bind() runs under the lock and must not call ScriptEvents; if it throws, neither map has
    // changed.
    return registry.Add({owner.weak_from_this(), bind(), event});
}

std::shared_ptr<IScriptEvent> ScriptEvents::Find(int64_t handle) {
    Registry& registry = Events();
    std::lock_guard lock(registry.mutex);
    auto found = registry.entries.find(handle);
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

}  // namespace rovane::script
