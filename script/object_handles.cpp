/*
 * Keeps a locked table from instance id to weak reference, which Handle fills and Resolve reads,
 * so an id resolves only after Handle has seen its object.
 */
#include "script/object_handles.h"

#include <mutex>
#include <unordered_map>

#include "engine/ref.h"

namespace script {
namespace {

std::mutex handlesMutex;
std::unordered_map<int64_t, engine::Ref<engine::Object>> handles;

}  // namespace

int64_t ObjectHandles::Handle(engine::Object* object) {
    if (object == nullptr) return 0;
    std::lock_guard lock(handlesMutex);
    // Forget the handles of destroyed objects as new ones are given out.
    if (handles.size() > 1024) std::erase_if(handles, [](const auto& entry) { return entry.second.Get() == nullptr; });
    // Handing out the same object again overwrites its entry, so its handle stays the same.
    handles[object->InstanceId()] = engine::Ref<engine::Object>(object);
    return object->InstanceId();
}

engine::Object* ObjectHandles::Resolve(int64_t handle) {
    std::lock_guard lock(handlesMutex);
    auto found = handles.find(handle);
    return found == handles.end() ? nullptr : found->second.Get();
}

}  // namespace script
