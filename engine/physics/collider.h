// The base of the shapes that the fixed step checks for overlaps (box_collider.h,
// sphere_collider.h). A plain component: it lives in its object's space
// (`center` is in local coordinates) and follows the object's transform. The
// engine's physics world (physics_world.h) lists it while it is attached and
// raises the trigger and collision events on the behaviours of the objects
// whose shapes touch; a disabled collider, or one on an inactive object, is
// not checked. There is no physical response. Main thread only.
#pragma once

#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace rovane::engine {

class Transform;

class Collider : public Component {
  public:
    // A trigger reports overlaps as OnTrigger* events; two non-triggers as OnCollision*.
    bool isTrigger = false;
    bool enabled = true;
    // The shape's centre in the object's local space.
    Vector3 center;

    // The transform of the collider's object (sceneObject()->transform()).
    Transform* transform() const;

  protected:
    Collider() = default;
};

}  // namespace rovane::engine
