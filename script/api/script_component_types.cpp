/*
 * Links script API class names to native component types and answers lookups in both directions.
 * Add, Find and WrapperTypeOf reach the shared table through TheRegistry, which puts the engine's
 * types in before anything else. Registration order carries meaning, since a component's wrapper
 * is the last entry that matches it, and answers to that question are cached by the component's
 * dynamic type.
 */
#include "script/api/script_component_types.h"

#include <deque>
#include <mutex>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

#include "engine/core/behaviour.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/rendering/camera.h"
#include "engine/rendering/sprite_renderer.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace rovane::script {
namespace {

struct Registry {
    std::mutex mutex;
    // A deque's push_back leaves existing elements where they are, so pointers returned by Find
    // and kept in wrapperByType survive later registrations. A vector would break both when it
    // grows.
    std::deque<ScriptComponentType> types;  // registration order; stable addresses
    std::unordered_map<std::type_index, const ScriptComponentType*> wrapperByType;
};

// Gives the table without filling it. RegisterEngineTypes has to use this one: it runs inside
// TheRegistry's call_once, and calling TheRegistry from there would wait on itself.
Registry& RawRegistry() {
    static Registry registry;
    return registry;
}

void Store(Registry& registry, ScriptComponentType type) {
    std::lock_guard lock(registry.mutex);
    for (const ScriptComponentType& known : registry.types) {
        if (known.apiName == type.apiName) return;
    }
    registry.types.push_back(std::move(type));
    registry.wrapperByType.clear();  // a later type may fit better
}

template <typename T>
void RegisterEngineType(std::string apiName, bool addable = true) {
    Store(RawRegistry(), ScriptComponentTypes::Describe<T>(std::move(apiName), addable));
}

// Bases come before the types derived from them. A BoxCollider passes the tests of Component,
// Collider and BoxCollider, and is wrapped as the last of these; listing Collider after
// BoxCollider would wrap it as a plain Collider.
void RegisterEngineTypes() {
    RegisterEngineType<engine::Component>("Rovane.Engine.Component");
    RegisterEngineType<engine::Behaviour>("Rovane.Engine.Behaviour");
    RegisterEngineType<engine::Transform>("Rovane.Engine.Transform", false);
    RegisterEngineType<engine::Collider>("Rovane.Engine.Collider");
    RegisterEngineType<engine::BoxCollider>("Rovane.Engine.BoxCollider");
    RegisterEngineType<engine::SphereCollider>("Rovane.Engine.SphereCollider");
    RegisterEngineType<engine::Text>("Rovane.Engine.Text");
    RegisterEngineType<engine::Button>("Rovane.Engine.Button");
    RegisterEngineType<engine::Slider>("Rovane.Engine.Slider");
    RegisterEngineType<engine::RectTransform>("Rovane.Engine.RectTransform");
    RegisterEngineType<engine::Image>("Rovane.Engine.Image");
    RegisterEngineType<engine::Camera>("Rovane.Engine.Camera");
    RegisterEngineType<engine::SpriteRenderer>("Rovane.Engine.SpriteRenderer");
}

// The registry with the engine's types in it.
Registry& TheRegistry() {
    static std::once_flag engineTypes;
    std::call_once(engineTypes, RegisterEngineTypes);
    return RawRegistry();
}

}  // namespace

void ScriptComponentTypes::Add(ScriptComponentType type) {
    if (type.apiName.empty() || !type.matches)
        throw std::invalid_argument("a component type needs a name and a test");
    // Going through TheRegistry registers the engine's types first, so a caller cannot take one of
    // their names.
    Store(TheRegistry(), std::move(type));
}

const ScriptComponentType* ScriptComponentTypes::Find(std::string_view apiName) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (const ScriptComponentType& type : registry.types) {
        if (type.apiName == apiName) return &type;
    }
    return nullptr;
}

const ScriptComponentType& ScriptComponentTypes::WrapperTypeOf(const engine::Component& component) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::type_index key(typeid(component));
    if (auto found = registry.wrapperByType.find(key); found != registry.wrapperByType.end())
        return *found->second;
    // The loop has no early exit because the last match wins. The tests run under the registry's
    // non-recursive mutex, so a test that calls back into Add, Find or WrapperTypeOf would
    // deadlock.
    const ScriptComponentType* best = nullptr;
    for (const ScriptComponentType& type : registry.types) {
        if (type.matches(component)) best = &type;
    }
    // engine::Component is registered first and matches every component.
    registry.wrapperByType.emplace(key, best);
    return *best;
}

engine::Component* ScriptComponentTypes::FirstOf(const engine::SceneObject& object,
                                                 const ScriptComponentType& type) {
    for (engine::Component* component : object.Components()) {
        if (type.matches(*component)) return component;
    }
    return nullptr;
}

}  // namespace rovane::script
