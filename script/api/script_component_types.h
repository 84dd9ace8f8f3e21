// Which script API class stands for which engine component type: scripts
// name component types by API class (GetComponent<Transform>(), AddComponent<Text>()),
// and native code wraps a component in the API class of its type. Each entry
// has the API class's full name, a test that a component is of the native
// type (derived types included) and, when scripts may add it, how to add one.
// The engine's own types are registered on first use; the shell may register
// more (register base types before the types derived from them: a component
// is wrapped in the last registered type it matches). Process-wide, locked;
// adding components is main-thread work.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/component.h"
#include "engine/scene/scene_object.h"

namespace rovane::script {

struct ScriptComponentType {
    std::string apiName;
    std::function<bool(const engine::Component&)> matches;
    // Null for types that scripts cannot add (abstract ones).
    std::function<engine::Component*(engine::SceneObject&)> add;
};

class ScriptComponentTypes {
  public:
    // `addable` false: scripts cannot add it (a type the engine adds itself).
    template <typename T>
    static void Register(std::string apiName, bool addable = true) {
        Add(Describe<T>(std::move(apiName), addable));
    }
    // The entry for the native type T under the API class `apiName`.
    template <typename T>
    static ScriptComponentType Describe(std::string apiName, bool addable = true) {
        static_assert(std::is_base_of_v<engine::Component, T>, "component types only");
        ScriptComponentType type;
        type.apiName = std::move(apiName);
        if constexpr (std::is_same_v<T, engine::Component>) {
            type.matches = [](const engine::Component&) { return true; };
        } else {
            type.matches = [](const engine::Component& component) {
                return dynamic_cast<const T*>(&component) != nullptr;
            };
        }
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            if (addable) {
                type.add = [](engine::SceneObject& object) -> engine::Component* {
                    return object.AddComponent<T>();
                };
            }
        }
        return type;
    }
    // A second registration of an API name is ignored. The engine's own
    // types always come before the ones added here.
    static void Add(ScriptComponentType type);

    // The entry of the API class `apiName`; null when there is none. The
    // pointer stays valid for the life of the process.
    static const ScriptComponentType* Find(std::string_view apiName);
    // The API class a component is wrapped in: the last registered type it matches.
    static const ScriptComponentType& WrapperTypeOf(const engine::Component& component);

    // The first live component of `object` of the type, in the engine's order; null when none.
    static engine::Component* FirstOf(const engine::SceneObject& object, const ScriptComponentType& type);
};

}  // namespace rovane::script
