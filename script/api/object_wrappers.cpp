/*
 * Turns native engine pointers into managed objects and back through a process-wide table keyed by
 * domain and instance id. Get answers from a script counterpart or from the table; failing both,
 * it builds a managed object, stamps the handle into it and records it, while Adopt records one
 * that already exists. Resolve leaves the table alone: it reads the stamped handle and asks
 * ObjectHandles. One mutex guards the table and the purge threshold, and it is not held while a
 * wrapper is being built.
 */
#include "script/api/object_wrappers.h"

#include <mono/metadata/class.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "base/format.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/scene/scene_object.h"
#include "script/api/object_handles.h"
#include "script/api/script_component_types.h"
#include "script/runtime/cross_binding_instance.h"
#include "script/runtime/detail/api_classes.h"
#include "script/runtime/detail/gc_handle.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/domain.h"

namespace rovane::script {
namespace {

// The domain is part of the key because a managed object belongs to one domain: the same native
// object needs another wrapper in another domain.
struct Key {
    MonoDomain* domain;
    int64_t id;
    friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
    size_t operator()(const Key& key) const {
        return std::hash<int64_t>()(key.id) ^ (std::hash<const void*>()(key.domain) << 1);
    }
};

// The GC handle keeps the managed object reachable; the engine reference tells whether the native
// object still lives and is the one that was wrapped.
struct Entry {
    std::unique_ptr<detail::GcHandle> wrapper;
    engine::Ref<engine::Object> object;
};

constexpr size_t FIRST_PURGE = 256;

std::mutex wrappersMutex;
std::unordered_map<Key, Entry, KeyHash> wrappers;
size_t nextPurge = FIRST_PURGE;

// Drops the entries of destroyed objects once the table has doubled since the
// last purge, so that the work per new wrapper stays constant.
void PurgeIfDue() {
    if (wrappers.size() < nextPurge) return;
    std::erase_if(wrappers, [](const auto& entry) { return entry.second.object.Get() == nullptr; });
    // With 100 survivors the floor keeps the next purge at 256 entries; with 200 it moves to 400.
    nextPurge = std::max(FIRST_PURGE, wrappers.size() * 2);
}

std::string WrapperClassName(engine::Object& object) {
    if (dynamic_cast<engine::SceneObject*>(&object) != nullptr) return "Rovane.Engine.SceneObject";
    if (auto* component = dynamic_cast<engine::Component*>(&object)) {
        return ScriptComponentTypes::WrapperTypeOf(*component).apiName;
    }
    throw std::logic_error("only scene objects and components have script wrappers");
}

// A new object of `klass` with its parameterless constructor run.
MonoObject* NewWrapper(MonoDomain* domain, MonoClass* klass) {
    detail::DomainScope scope(domain);
    MonoObject* made = mono_object_new(domain, klass);
    MonoMethod* constructor = mono_class_get_method_from_name(klass, ".ctor", 0);
    if (constructor == nullptr) {
        throw std::logic_error(
            base::Format("{0} has no parameterless constructor", detail::ClassFullName(klass)));
    }
    MonoObject* failure = nullptr;
    // mono_object_new only allocates, so the constructor is run by hand; a managed exception lands
    // in `failure` and has to be rethrown from there.
    mono_runtime_invoke(constructor, made, nullptr, &failure);
    detail::ThrowIfManaged(failure);
    return made;
}

}  // namespace

MonoObject* ObjectWrappers::Get(MonoDomain* domain, engine::Object* object) {
    if (object == nullptr || object->IsDestroyed()) return nullptr;
    if (auto* counterpart = dynamic_cast<CrossBindingInstance*>(object)) {
        Domain* owner = counterpart->AppDomain();
        // A counterpart asked for from another domain, or one without an instance yet, falls
        // through to an ordinary wrapper.
        if (owner != nullptr && owner->Native() == domain && counterpart->ILInstance()) {
            return counterpart->ILInstance().Get();
        }
    }
    Key key{domain, ObjectHandles::Handle(object)};
    {
        std::lock_guard lock(wrappersMutex);
        // The id alone is not enough: an entry whose object is gone or differs from `object` is
        // passed over here and overwritten below.
        if (auto found = wrappers.find(key);
            found != wrappers.end() && found->second.object.Get() == object) {
            return found->second.wrapper->Target();
        }
    }
    std::string className = WrapperClassName(*object);
    MonoClass* klass = detail::ApiClass(className);
    if (klass == nullptr) throw std::logic_error(base::Format("the script API has no class {0}", className));
    // Built without the lock because the managed constructor runs here; if it came back to this
    // table, the non-recursive mutex would deadlock.
    MonoObject* wrapper = NewWrapper(domain, klass);
    detail::SetWrapperHandle(wrapper, key.id);
    std::lock_guard lock(wrappersMutex);
    // Purging comes before the entry is taken: a fresh entry has a null object, so a later purge
    // would erase it and leave the reference dangling.
    PurgeIfDue();
    Entry& entry = wrappers[key];
    entry.wrapper = std::make_unique<detail::GcHandle>(wrapper);
    entry.object = engine::Ref<engine::Object>(object);
    return wrapper;
}

void ObjectWrappers::Adopt(MonoObject* wrapper, engine::Object* object) {
    if (wrapper == nullptr || object == nullptr)
        throw std::invalid_argument("a wrapper and an object are needed");
    Key key{mono_object_get_domain(wrapper), ObjectHandles::Handle(object)};
    detail::SetWrapperHandle(wrapper, key.id);
    std::lock_guard lock(wrappersMutex);
    PurgeIfDue();
    Entry& entry = wrappers[key];
    entry.wrapper = std::make_unique<detail::GcHandle>(wrapper);
    entry.object = engine::Ref<engine::Object>(object);
}

engine::Object* ObjectWrappers::Resolve(MonoObject* wrapper) {
    int64_t handle = detail::WrapperHandle(wrapper);
    return handle == 0 ? nullptr : ObjectHandles::Resolve(handle);
}

size_t ObjectWrappers::Count() {
    std::lock_guard lock(wrappersMutex);
    return wrappers.size();
}

}  // namespace rovane::script
