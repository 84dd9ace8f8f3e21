// The base of everything that lives in a scene: scene objects and the
// components attached to them. It carries the process-unique instance id and
// the destroyed state that weak handles (Ref<T>) consult, and offers the
// engine's two ways of destroying: deferred to the end of the frame, or at
// once. Objects are always created through std::make_shared by the engine
// (SceneObject::Create, SceneObject::AddComponent) and owned by the scene
// tree; others keep Ref<T> handles or raw pointers for the current frame
// only. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

namespace rovane::engine {

class Object : public std::enable_shared_from_this<Object> {
  public:
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique among all objects of the process, never reused, never 0.
    int64_t InstanceId() const { return _instanceId; }
    // True once the object has been destroyed (its OnDestroy has run or it
    // never woke). A destroyed object is no longer in any scene.
    bool IsDestroyed() const { return _destroyed; }
    // True when Destroy() was asked for and the end of the frame has not come yet.
    bool IsDestroyPending() const { return _destroyPending; }

    // Destroys `object` at the end of the current frame (or at once when no
    // frame is running and no engine exists): behaviours get OnDisable and
    // OnDestroy then; a scene object takes its children and components with
    // it. Null, destroyed or already pending objects are ignored.
    static void Destroy(Object* object);
    // Destroys `object` now. Safe inside frame traversals: the object leaves
    // the tree at once, its memory is released after the traversal.
    static void DestroyImmediate(Object* object);

  protected:
    Object();
    // Runs the destruction (life-cycle events, removal from the tree).
    virtual void DestroyNow() = 0;

  private:
    friend class SceneObject;
    friend class Component;
    friend class Engine;
    friend struct Lifecycle;
    int64_t _instanceId;
    bool _destroyed = false;
    bool _destroyPending = false;
};

}  // namespace rovane::engine
