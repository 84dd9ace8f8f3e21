// What a behaviour learns in OnCollisionEnter/Stay/Exit: the other collider
// of the touching pair and its object. Valid during the event only (the
// other side may have been destroyed: then IsDestroyed() is true on both, and
// their memory lasts until the event returns). Main thread only.
#pragma once

namespace rovane::engine {

class Collider;
class SceneObject;
class Transform;

struct Collision {
    Collider* collider = nullptr;
    SceneObject* sceneObject = nullptr;
    Transform* transform = nullptr;
};

}  // namespace rovane::engine
