#include "script/api/object_handles.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/core/ref.h"

namespace rovane::script {
namespace {

// Handles of destroyed objects are forgotten as new ones are given out: the
// table is pruned when it has grown to twice what was alive at the last
// pruning (at least PRUNE_FLOOR), so each handle given out pays a constant
// share of the pruning.
constexpr size_t PRUNE_FLOOR = 1024;

struct Table {
    std::mutex mutex;
    std::unordered_map<int64_t, engine::Ref<engine::Object>> handles;
    size_t pruneAt = PRUNE_FLOOR;
    uint64_t scanned = 0;
};

Table& Handles() {
    static Table table;
    return table;
}

void PruneIfDue(Table& table) {
    if (table.handles.size() < table.pruneAt) return;
    table.scanned += table.handles.size();
    std::erase_if(table.handles, [](const auto& entry) { return entry.second.Get() == nullptr; });
    table.pruneAt = std::max(PRUNE_FLOOR, 2 * table.handles.size());
}

}  // namespace

int64_t ObjectHandles::Handle(engine::Object* object) {
    if (object == nullptr) return 0;
    int64_t id = object->InstanceId();
    Table& table = Handles();
    std::lock_guard lock(table.mutex);
    auto found = table.handles.find(id);
    if (found != table.handles.end()) {
        if (found->second.Get() != object) found->second = engine::Ref<engine::Object>(object);
        return id;
    }
    PruneIfDue(table);
    table.handles.emplace(id, engine::Ref<engine::Object>(object));
    return id;
}

engine::Object* ObjectHandles::Resolve(int64_t handle) {
    Table& table = Handles();
    std::lock_guard lock(table.mutex);
    auto found = table.handles.find(handle);
    return found == table.handles.end() ? nullptr : found->second.Get();
}

size_t ObjectHandles::Count() {
    Table& table = Handles();
    std::lock_guard lock(table.mutex);
    return table.handles.size();
}

uint64_t ObjectHandles::PrunedEntries() {
    Table& table = Handles();
    std::lock_guard lock(table.mutex);
    return table.scanned;
}

}  // namespace rovane::script
