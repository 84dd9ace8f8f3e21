#include "engine/core/engine_types.h"

#include <mutex>

#include "engine/core/field_table.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/rendering/camera.h"
#include "engine/rendering/sprite_renderer.h"
#include "engine/scene/transform.h"

namespace rovane::engine {

namespace {

void RegisterTransform() {
    // No factory: every object makes its own, and documents set that one.
    // "localEulerAngles" is read only; the rotation is written as
    // "localRotation", which wins when a document gives both.
    TypeInfo info;
    info.name = "Transform";
    info.type = typeid(Transform);
    info.ownerOf = [](Component& component) -> void* { return dynamic_cast<Transform*>(&component); };
    FieldInfo euler = FieldAccessor<Transform, Vector3>(
        "localEulerAngles", [](const Transform& transform) { return transform.localEulerAngles(); },
        [](Transform& transform, Vector3 angles) { transform.SetLocalEulerAngles(angles); });
    euler.write = nullptr;
    info.fields = {Field<Transform>("localPosition", &Transform::localPosition), std::move(euler),
                   Field<Transform>("localRotation", &Transform::localRotation),
                   Field<Transform>("localScale", &Transform::localScale)};
    FieldTable::Register(std::move(info));
}

}  // namespace

void RegisterEngineTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterTransform();
        RegisterComponentType<BoxCollider>("BoxCollider",
                                           {Field<BoxCollider>("isTrigger", &Collider::isTrigger),
                                            Field<BoxCollider>("center", &Collider::center),
                                            Field<BoxCollider>("size", &BoxCollider::size)});
        RegisterComponentType<SphereCollider>("SphereCollider",
                                              {Field<SphereCollider>("isTrigger", &Collider::isTrigger),
                                               Field<SphereCollider>("center", &Collider::center),
                                               Field<SphereCollider>("radius", &SphereCollider::radius)});
        RegisterComponentType<Camera>("Camera", {Field<Camera>("orthographicSize", &Camera::orthographicSize),
                                                 Field<Camera>("backgroundColor", &Camera::backgroundColor)});
        RegisterComponentType<SpriteRenderer>(
            "SpriteRenderer", {Field<SpriteRenderer>("sprite", &SpriteRenderer::sprite),
                               Field<SpriteRenderer>("color", &SpriteRenderer::color),
                               Field<SpriteRenderer>("size", &SpriteRenderer::size),
                               Field<SpriteRenderer>("sortingOrder", &SpriteRenderer::sortingOrder),
                               Field<SpriteRenderer>("flipX", &SpriteRenderer::flipX),
                               Field<SpriteRenderer>("flipY", &SpriteRenderer::flipY)});
    });
}

}  // namespace rovane::engine
