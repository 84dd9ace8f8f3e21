// A named object of a scene: a node of the object hierarchy that carries
// components. Root objects are owned by their scene, children by their parent
// (shared_ptr); components by their object. Objects can be inactive (then
// neither they nor their descendants get per-frame events) and can be marked
// to survive non-additive scene loads. Keep Ref<SceneObject> across frames;
// the raw pointers returned here are for the current frame only. Tree changes
// made from life-cycle events (adding, re-parenting, destroying) are safe:
// propagations work on snapshots and the frame loop tolerates them. Main
// thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace rovane::engine {

class Scene;
class Transform;

class SceneObject final : public Object {
  public:
    // Creates an active object in the current engine: a root of the scene
    // being built when a scene load is building one, else of the active scene;
    // or a child of `parent`. Throws std::logic_error when no engine exists.
    static SceneObject* Create(std::string name, SceneObject* parent = nullptr);

    std::string name;

    Scene* scene() const { return _scene; }
    // The object's own flag.
    bool activeSelf() const { return _activeSelf; }
    // Its flag and every ancestor's.
    bool activeInHierarchy() const { return _activeInHierarchy; }
    // Raises Awake/OnEnable or OnDisable on the behaviours whose state changes.
    void SetActive(bool active);

    // The object's transform, made with it and never null (also the first
    // of Components()).
    Transform* transform() const { return _transform; }

    SceneObject* parent() const { return _parent; }
    // Moves the object under `parent` (null: makes it a root of its scene);
    // it joins the parent's scene. The transform's local values stay (use
    // Transform::SetParent to keep the world position). Throws
    // std::invalid_argument when `parent` is the object itself or one of its
    // descendants.
    void SetParent(SceneObject* parent);
    SceneObject* root();
    std::vector<SceneObject*> Children() const;
    size_t ChildCount() const { return _children.size(); }
    SceneObject* GetChild(size_t index) const;
    // The descendant at "a/b/c" below this object (inactive ones included);
    // null when missing. An empty path is null. (Named apart from the static
    // Find below, which searches active objects everywhere.)
    SceneObject* FindChild(std::string_view relativePath) const;
    // "root/child/grandchild".
    std::string Path() const;

    // Attaches a new component of type T (default-constructed).
    template <typename T>
    T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        return static_cast<T*>(Attach(MakeComponent<T>()));
    }
    // A new, unattached component of type T; a behaviour knows which events
    // its type defines (behaviour_events.h).
    template <typename T>
    static std::shared_ptr<T> MakeComponent() {
        auto component = std::make_shared<T>();
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            static_cast<Behaviour&>(*component)._definedEvents = DefinedEventsOf<T>();
        }
        return component;
    }
    // Attaches a new component of a type registered in the field table;
    // null when no type has that name or it cannot be added (Transform).
    Component* AddComponent(std::string_view typeName);
    // Attaches a component made elsewhere (a factory); it must be unattached
    // and not a second Transform (std::invalid_argument).
    Component* Attach(std::shared_ptr<Component> component);

    template <typename T>
    T* GetComponent() const {
        for (const auto& component : _components) {
            if (component->IsDestroyed()) continue;
            if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& component : _components) {
            if (component->IsDestroyed()) continue;
            if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
        }
        return found;
    }
    // On this object or the nearest ancestor that has one.
    template <typename T>
    T* GetComponentInParent() const {
        for (const SceneObject* object = this; object != nullptr; object = object->_parent) {
            if (auto* found = object->GetComponent<T>()) return found;
        }
        return nullptr;
    }
    // On this object or a descendant (depth first, in child order); inactive
    // descendants only when `includeInactive`.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitTree(includeInactive, [&found](const SceneObject& object) {
            found = object.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    // The first component whose registered type name is `typeName`.
    Component* GetComponent(std::string_view typeName) const;
    // Live components, in the order they were added.
    std::vector<Component*> Components() const;

    // Marks the object's root (and so this whole tree) to survive
    // non-additive scene loads; the tree moves to the engine's persistent scene.
    void DontDestroyOnLoad();
    bool dontDestroyOnLoad() const;

    // Calls the handler named `method` on every behaviour of this object that
    // registered one (Behaviour::RegisterMessage); false when none did.
    bool SendMessage(std::string_view method, const std::string& text);

    // An active object by path from a root ("Root/Child", a leading "/" is
    // allowed) when the text contains "/", else by name anywhere; loaded
    // scenes in order, roots in order, depth first. Null when none.
    static SceneObject* Find(std::string_view nameOrPath);

    // Visits this object and its descendants depth first; `visit` returns
    // false to stop. Inactive subtrees are skipped unless `includeInactive`.
    template <typename Visit>
    bool VisitTree(bool includeInactive, Visit&& visit) const {
        if (!includeInactive && !_activeInHierarchy) return true;
        if (!visit(*this)) return false;
        for (const auto& child : _children) {
            if (!child->VisitTree(includeInactive, visit)) return false;
        }
        return true;
    }

    // Use Create(); public only for std::make_shared.
    explicit SceneObject(std::string name);
    ~SceneObject() override;

  protected:
    void DestroyNow() override;

  private:
    friend class Scene;
    friend class SceneManager;
    friend class Engine;
    friend class Component;
    friend class Behaviour;
    friend struct Lifecycle;

    Scene* _scene = nullptr;
    SceneObject* _parent = nullptr;
    Transform* _transform = nullptr;  // owned by _components
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    std::vector<std::shared_ptr<SceneObject>> _children;
    std::vector<std::shared_ptr<Component>> _components;
};

// Live components that `matches` accepts, on active objects of the loaded scenes (disabled
// behaviours included); with `includeInactive` also on inactive objects.
std::vector<Component*> FindComponentsIf(bool includeInactive, bool (*matches)(const Component&));

template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> found;
    for (Component* component : FindComponentsIf(includeInactive, [](const Component& candidate) {
             return dynamic_cast<const T*>(&candidate) != nullptr;
         })) {
        found.push_back(dynamic_cast<T*>(component));
    }
    return found;
}

template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    auto found = FindObjectsOfType<T>(includeInactive);
    return found.empty() ? nullptr : found.front();
}

}  // namespace rovane::engine
