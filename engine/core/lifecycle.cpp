/*
 * Changes the scene tree and raises the behaviour events that follow. Attaching registers a
 * behaviour with the engine and wakes it, at once or when the outermost wake batch closes; waking
 * goes on to enabling, while activation changes and destruction come back through the same wake,
 * enable and disable steps. The flags _awake and _enableRaised are updated before their event
 * runs, so an event that re-enters this code finds the new state and raises nothing twice.
 */
#include "engine/core/lifecycle.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "base/format.h"
#include "base/log.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_model.h"

namespace rovane::engine {

namespace {

// Pre-order list of `object` and its descendants.
void CollectTree(SceneObject& object, std::vector<std::shared_ptr<SceneObject>>& out) {
    // Owning pointers, so a node that an event takes out of the tree stays valid while the caller
    // still walks the list.
    out.push_back(std::static_pointer_cast<SceneObject>(object.shared_from_this()));
    for (SceneObject* child : object.Children()) CollectTree(*child, out);
}

// Returns a copy, so an event may add or remove components while the caller loops over the result.
std::vector<Behaviour*> BehavioursOf(const SceneObject& object) {
    std::vector<Behaviour*> found;
    for (Component* component : object.Components()) {
        if (auto* behaviour = dynamic_cast<Behaviour*>(component)) found.push_back(behaviour);
    }
    return found;
}

}  // namespace

Engine& Lifecycle::RequireEngine() {
    Engine* engine = Engine::Current();
    if (engine == nullptr) throw std::logic_error("no engine is running");
    return *engine;
}

void Lifecycle::Invoke(Behaviour& behaviour, const std::function<void()>& event) {
    try {
        event();
    } catch (const std::exception& error) {
        base::Debug::LogException(error);
    } catch (...) {
        base::Debug::LogException(base::Format("unknown exception in a behaviour of {0}", behaviour.name()));
    }
}

void Lifecycle::Attach(SceneObject& object, std::shared_ptr<Component> component) {
    UiModel::MarkChanged();
    Engine& engine = RequireEngine();
    // Taken before `component` is moved into the list below, which leaves that pointer empty.
    Component& attached = *component;
    attached._sceneObject = &object;
    if (auto collider = std::dynamic_pointer_cast<Collider>(component)) {
        engine._physics->Add(std::move(collider));
    }
    object._components.push_back(std::move(component));
    auto* behaviour = dynamic_cast<Behaviour*>(&attached);
    if (behaviour == nullptr) return;
    engine.Register(*behaviour);
    // On an inactive object the behaviour stays registered but asleep; ActivationChanged() wakes
    // it when the object first becomes active.
    if (!object.activeInHierarchy()) return;
    if (engine._wakeBatch > 0) {
        engine._batchedWakes.push_back(behaviour);
    } else {
        Wake(*behaviour);
    }
}

void Lifecycle::Wake(Behaviour& behaviour) {
    if (behaviour._awake || behaviour.IsDestroyed()) return;
    behaviour._awake = true;
    Invoke(behaviour, [&] { behaviour.Awake(); });
    // Asked only after Awake has run, since Awake may have disabled the behaviour or its object.
    // If Awake already led to OnEnable, RaiseEnable() returns early.
    if (behaviour.isActiveAndEnabled()) RaiseEnable(behaviour);
}

void Lifecycle::RaiseEnable(Behaviour& behaviour) {
    if (behaviour._enableRaised || !behaviour._awake || behaviour.IsDestroyed()) return;
    behaviour._enableRaised = true;
    if (Engine* engine = Engine::Current()) engine->LifecycleChanged(behaviour);
    Invoke(behaviour, [&] { behaviour.OnEnable(); });
}

void Lifecycle::RaiseDisable(Behaviour& behaviour) {
    // Without an earlier OnEnable there is nothing to pair, so callers may use this on behaviours
    // that are asleep or already disabled.
    if (!behaviour._enableRaised) return;
    behaviour._enableRaised = false;
    if (Engine* engine = Engine::Current()) engine->LifecycleChanged(behaviour);
    Invoke(behaviour, [&] { behaviour.OnDisable(); });
}

void Lifecycle::ActivationChanged(SceneObject& object) {
    UiModel::MarkChanged();
    // First every flag of the subtree, so that events see a settled tree.
    std::vector<std::shared_ptr<SceneObject>> changed;
    std::function<void(SceneObject&, bool)> refresh = [&](SceneObject& node, bool parentActive) {
        const bool active = parentActive && node._activeSelf;
        // A node whose effective flag stays the same cannot change its descendants, so the walk
        // stops here. Example: when a root is switched off, a child with _activeSelf false was
        // already inactive, and its whole subtree is skipped.
        if (active == node._activeInHierarchy) return;
        node._activeInHierarchy = active;
        changed.push_back(std::static_pointer_cast<SceneObject>(node.shared_from_this()));
        for (auto& child : node._children) refresh(*child, active);
    };
    refresh(object, object._parent == nullptr || object._parent->_activeInHierarchy);

    Engine* engine = Engine::Current();
    for (auto& node : changed) {
        if (node->IsDestroyed()) continue;
        for (Behaviour* behaviour : BehavioursOf(*node)) {
            // Reads the flag as it is now, not as it was when collected, because an earlier event
            // may have switched the node again. The nested call has then raised the events, and
            // the behaviour flags make this pass skip them.
            if (node->_activeInHierarchy) {
                if (!behaviour->_awake) {
                    Wake(*behaviour);
                } else if (behaviour->isActiveAndEnabled()) {
                    RaiseEnable(*behaviour);
                }
            } else {
                RaiseDisable(*behaviour);
                // Runs even when RaiseDisable() returned early, so the routines of a disabled
                // behaviour also end when its object goes inactive.
                if (engine != nullptr) engine->routines().StopAll(behaviour);
            }
        }
    }
}

// Leaves _activeInHierarchy out of date until SettleActivation() is run on the subtree.
void Lifecycle::SetActiveSelfQuietly(SceneObject& object, bool active) {
    object._activeSelf = active;
    UiModel::MarkChanged();
}

void Lifecycle::SettleActivation(SceneObject& object) {
    const bool parentActive = object._parent == nullptr || object._parent->_activeInHierarchy;
    // Set before the recursion, because each child reads its parent's flag. Unlike
    // ActivationChanged(), this visits the whole subtree even where nothing changes.
    object._activeInHierarchy = parentActive && object._activeSelf;
    for (auto& child : object._children) SettleActivation(*child);
}

void Lifecycle::SetScene(SceneObject& object, Scene* scene) {
    UiModel::MarkChanged();
    object._scene = scene;
    for (auto& child : object._children) SetScene(*child, scene);
}

std::shared_ptr<SceneObject> Lifecycle::Detach(SceneObject& object) {
    UiModel::MarkChanged();
    // Holds the object while its list entry is erased; that entry may be the last other owner.
    auto self = std::static_pointer_cast<SceneObject>(object.shared_from_this());
    auto removeFrom = [&](std::vector<std::shared_ptr<SceneObject>>& list) {
        auto found = std::find(list.begin(), list.end(), self);
        if (found != list.end()) list.erase(found);
    };
    if (object._parent != nullptr) {
        removeFrom(object._parent->_children);
    } else if (object._scene != nullptr && object._scene->_clearing && object.IsDestroyed()) {
        ++object._scene->_destroyedRoots;  // swept out when the clearing ends
    } else if (object._scene != nullptr) {
        removeFrom(object._scene->_roots);
    }
    // _scene keeps its old value here; AppendRoot() or AppendChild() sets it for the whole
    // subtree.
    object._parent = nullptr;
    return self;
}

// Does not remove the object from an earlier parent or scene, so Detach() it first. Activation
// flags are left as they are.
void Lifecycle::AppendRoot(Scene& scene, std::shared_ptr<SceneObject> object) {
    UiModel::MarkChanged();
    object->_parent = nullptr;
    SetScene(*object, &scene);
    scene._roots.push_back(std::move(object));
}

void Lifecycle::AppendChild(SceneObject& parent, std::shared_ptr<SceneObject> child) {
    UiModel::MarkChanged();
    child->_parent = &parent;
    SetScene(*child, parent._scene);
    parent._children.push_back(std::move(child));
}

void Lifecycle::DestroyObject(SceneObject& object) {
    UiModel::MarkChanged();
    if (object.IsDestroyed()) return;
    Engine* engine = Engine::Current();
    std::vector<std::shared_ptr<SceneObject>> tree;
    CollectTree(object, tree);
    // Mark first: handles turn null and a second request is ignored while
    // the events below run.
    for (auto& node : tree) node->_destroyed = true;

    for (auto& node : tree) {
        for (Behaviour* behaviour : BehavioursOf(*node)) {
            RaiseDisable(*behaviour);
            if (engine != nullptr) engine->routines().StopAll(behaviour);
        }
    }
    for (auto& node : tree) {
        for (const auto& component : node->_components) {
            auto* behaviour = dynamic_cast<Behaviour*>(component.get());
            if (behaviour != nullptr && behaviour->_awake)
                Invoke(*behaviour, [&] { behaviour->OnDestroy(); });
            // Set after OnDestroy, so inside that event the component's own IsDestroyed() is still
            // false, while its scene object's is already true.
            component->_destroyed = true;
            if (behaviour != nullptr && engine != nullptr) engine->Unregister(*behaviour);
        }
    }
    // Must come after the marking above, since Detach() checks IsDestroyed() to decide how a root
    // leaves a scene that is being cleared.
    auto owner = Detach(object);
    if (engine != nullptr) engine->KeepUntilFrameEnd(owner);
}

void Lifecycle::DestroyComponent(Component& component) {
    UiModel::MarkChanged();
    if (component.IsDestroyed()) return;
    Engine* engine = Engine::Current();
    // Keeps the component alive past its removal from the object's list, until the engine takes
    // over the pointer at the end.
    auto self = component.shared_from_this();
    auto* behaviour = dynamic_cast<Behaviour*>(&component);
    if (behaviour != nullptr) {
        RaiseDisable(*behaviour);
        if (engine != nullptr) engine->routines().StopAll(behaviour);
        if (behaviour->_awake) Invoke(*behaviour, [&] { behaviour->OnDestroy(); });
        if (engine != nullptr) engine->Unregister(*behaviour);
    }
    component._destroyed = true;
    if (SceneObject* object = component._sceneObject) {
        auto& list = object->_components;
        list.erase(
            std::remove_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; }),
            list.end());
    }
    if (engine != nullptr) engine->KeepUntilFrameEnd(std::move(self));
}

Lifecycle::WakeBatch::WakeBatch() : _engine(RequireEngine()) {
    ++_engine._wakeBatch;
}

Lifecycle::WakeBatch::~WakeBatch() {
    // Only the outermost batch goes on: with two open, the inner end counts 2 down to 1 and
    // returns, the outer one reaches 0 and wakes.
    if (--_engine._wakeBatch > 0) return;
    // Moved out first, because an Awake below may open a batch of its own and fill the engine's
    // list again.
    auto batch = std::move(_engine._batchedWakes);
    _engine._batchedWakes.clear();
    for (Behaviour* behaviour : batch) {
        // The object may have been deactivated since the attach; its behaviour then waits for
        // ActivationChanged().
        if (!behaviour->IsDestroyed() && behaviour->sceneObject()->activeInHierarchy()) Wake(*behaviour);
    }
}

}  // namespace rovane::engine
