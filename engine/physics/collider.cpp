/*
 * Looks the transform up through the owning object on each call, and gives null without an object.
 */
#include "engine/physics/collider.h"

#include "engine/scene/scene_object.h"

namespace rovane::engine {

Transform* Collider::transform() const {
    const SceneObject* object = sceneObject();
    return object != nullptr ? object->transform() : nullptr;
}

}  // namespace rovane::engine
