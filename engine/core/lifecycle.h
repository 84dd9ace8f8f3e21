// Engine-internal: the life-cycle propagation of scene objects and
// behaviours, in one place. Every event of behaviour.h is raised from here
// (and from the frame loop in engine.cpp), so the rules live together:
//   - Awake once, when the behaviour's object is active in the hierarchy
//     (at once, or at the end of a wake batch while a document is read);
//   - OnEnable / OnDisable exactly paired, only for awake behaviours;
//   - on activation changes, the flags of the whole subtree change first,
//     then the events run, parents before children, over snapshots;
//   - destruction: OnDisable for the whole tree, then OnDestroy, then the
//     tree leaves its scene; memory is kept until the end of the frame.
// An exception out of an event is logged and does not stop the propagation.
// Not for use outside the engine folder. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace rovane::engine {

class Behaviour;
class Component;
class Engine;
class Object;
class Scene;
class SceneObject;

struct Lifecycle {
    // The live engine; throws std::logic_error when none exists.
    static Engine& RequireEngine();

    // Runs one event, logging what it throws.
    static void Invoke(Behaviour& behaviour, const std::function<void()>& event);

    static void Attach(SceneObject& object, std::shared_ptr<Component> component);
    static void Wake(Behaviour& behaviour);
    static void RaiseEnable(Behaviour& behaviour);
    static void RaiseDisable(Behaviour& behaviour);

    // Recomputes activeInHierarchy below `object` (whose own flag or parent
    // changed) and raises the events of the behaviours whose state changed.
    static void ActivationChanged(SceneObject& object);
    // Sets the flags of a subtree that has no awake behaviour yet (a document
    // being read), without events.
    static void SetActiveSelfQuietly(SceneObject& object, bool active);
    static void SettleActivation(SceneObject& object);
    // Sets the scene of a subtree.
    static void SetScene(SceneObject& object, Scene* scene);

    // Removes `object` from its parent's children or its scene's roots;
    // returns the owning pointer.
    static std::shared_ptr<SceneObject> Detach(SceneObject& object);
    // Appends without events (documents being read, re-parenting).
    static void AppendRoot(Scene& scene, std::shared_ptr<SceneObject> object);
    static void AppendChild(SceneObject& parent, std::shared_ptr<SceneObject> child);

    static void DestroyObject(SceneObject& object);
    static void DestroyComponent(Component& component);

    // While a batch is open, Attach() does not wake behaviours; the
    // outermost batch's end wakes them in attach order.
    class WakeBatch {
      public:
        WakeBatch();
        ~WakeBatch();
        WakeBatch(const WakeBatch&) = delete;
        WakeBatch& operator=(const WakeBatch&) = delete;

      private:
        Engine& _engine;
    };
};

}  // namespace rovane::engine
