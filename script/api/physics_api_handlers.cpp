// Default handlers of the script API's transforms and colliders. Vectors and
// rotations travel by reference in the API's own layout (x, y, z[, w]).
// Main thread, like the engine objects.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>

#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_model.h"
#include "script/api/call_binding_table.h"
#include "script/api/managed_error.h"
#include "script/api/object_handles.h"
#include "script/api/object_wrappers.h"
#include "script/runtime/detail/handle_resolution.h"
#include "script/runtime/detail/mono_support.h"

namespace rovane::script::api {
namespace {

// Looks the handle up anew on each call, so no native pointer is kept between script calls.
engine::Transform& TransformOf(int64_t handle) {
    return detail::Resolve<engine::Transform>(handle, "transform");
}

// The type argument sets how narrow the handle must be: the default accepts a collider of whatever
// shape, while the box and sphere handlers ask for their own class because they touch fields that
// the base lacks.
template <typename T = engine::Collider>
T& ColliderOf(int64_t handle) {
    return detail::Resolve<T>(handle, "collider");
}

// A UI object's transform moves its rectangle: the screen is laid out again.
engine::Transform& Moved(engine::Transform& transform) {
    // A transform without a scene object, or whose object has no RectTransform, leaves the screen
    // layout unmarked. The same transform is handed back so that a setter can wrap its target in
    // this call.
    const engine::SceneObject* object = transform.sceneObject();
    if (object != nullptr && object->GetComponent<engine::RectTransform>() != nullptr)
        engine::UiModel::MarkChanged();
    return transform;
}

// Out and In copy field by field and do not check the pointer, so the script side must pass
// storage that is valid for the whole call.
void Out(engine::Vector3* target, const engine::Vector3& value) {
    *target = {value.x, value.y, value.z};
}
void Out(engine::Quaternion* target, const engine::Quaternion& value) {
    *target = {value.x, value.y, value.z, value.w};
}
// Returns a copy, so the engine keeps no pointer into the script's memory.
engine::Vector3 In(const engine::Vector3* value) {
    return {value->x, value->y, value->z};
}
engine::Quaternion In(const engine::Quaternion* value) {
    return {value->x, value->y, value->z, value->w};
}

// Takes the calling thread's current domain, so the result belongs to the script that asked. A
// null or destroyed object comes back as null.
MonoObject* Wrapper(engine::Object* object) {
    return ObjectWrappers::Get(mono_domain_get(), object);
}

}  // namespace

void Rovane_Engine_Transform_GetPosition(int64_t handle, engine::Vector3* value) {
    Out(value, TransformOf(handle).position());
}
// Position setters go through Moved, which sets the layout mark before the new value is stored.
void Rovane_Engine_Transform_SetPosition(int64_t handle, engine::Vector3* value) {
    Moved(TransformOf(handle)).SetPosition(In(value));
}
void Rovane_Engine_Transform_GetLocalPosition(int64_t handle, engine::Vector3* value) {
    Out(value, TransformOf(handle).localPosition);
}
// Assigns the field directly, where the world position goes through SetPosition; both need Moved,
// since either can shift a UI rectangle.
void Rovane_Engine_Transform_SetLocalPosition(int64_t handle, engine::Vector3* value) {
    Moved(TransformOf(handle)).localPosition = In(value);
}
void Rovane_Engine_Transform_GetRotation(int64_t handle, engine::Quaternion* value) {
    Out(value, TransformOf(handle).rotation());
}
void Rovane_Engine_Transform_SetRotation(int64_t handle, engine::Quaternion* value) {
    TransformOf(handle).SetRotation(In(value));
}
void Rovane_Engine_Transform_GetLocalRotation(int64_t handle, engine::Quaternion* value) {
    Out(value, TransformOf(handle).localRotation);
}
void Rovane_Engine_Transform_SetLocalRotation(int64_t handle, engine::Quaternion* value) {
    TransformOf(handle).localRotation = In(value);
}
void Rovane_Engine_Transform_GetLocalScale(int64_t handle, engine::Vector3* value) {
    Out(value, TransformOf(handle).localScale);
}
void Rovane_Engine_Transform_SetLocalScale(int64_t handle, engine::Vector3* value) {
    TransformOf(handle).localScale = In(value);
}

// A transform without a parent gives the script null, as Wrapper passes null through.
MonoObject* Rovane_Engine_Transform_GetParent(int64_t handle) {
    return Wrapper(TransformOf(handle).parent());
}

void Rovane_Engine_Transform_SetParent(int64_t handle, int64_t parent) {
    engine::Transform& transform = TransformOf(handle);
    // Handle 0 means no parent. A non-zero handle must resolve, so a stale parent is not mistaken
    // for a request to detach, and both look-ups are done before the hierarchy is touched.
    engine::Transform* newParent = parent == 0 ? nullptr : &TransformOf(parent);
    try {
        transform.SetParent(newParent);
    } catch (const std::invalid_argument& error) {
        // Left alone, std::invalid_argument would reach the script as an ArgumentException; a
        // refused parent is reported as an invalid operation instead. The look-ups above stay
        // outside the try, so their failures keep their own class.
        throw ManagedError("System", "InvalidOperationException", error.what());
    }
}

// The engine counts in size_t and the script in a 32-bit int, hence the cast.
int32_t Rovane_Engine_Transform_GetChildCount(int64_t handle) {
    return static_cast<int32_t>(TransformOf(handle).childCount());
}

MonoObject* Rovane_Engine_Transform_GetChildAt(int64_t handle, int32_t index) {
    engine::Transform& transform = TransformOf(handle);
    // The sign is tested before the cast to an unsigned type. With 3 children, indices 0 to 2
    // pass, while -1 and 3 raise.
    if (index < 0 || static_cast<size_t>(index) >= transform.childCount()) {
        throw ManagedError("System", "ArgumentOutOfRangeException", "index");
    }
    return Wrapper(transform.GetChild(static_cast<size_t>(index)));
}

// When Find yields null the script receives null and no exception, so callers have to test the
// result.
MonoObject* Rovane_Engine_Transform_FindChild(int64_t handle, MonoString* path) {
    return Wrapper(TransformOf(handle).Find(detail::ToUtf8(path)));
}

MonoBoolean Rovane_Engine_Collider_GetIsTrigger(int64_t handle) {
    return ColliderOf(handle).isTrigger;
}
void Rovane_Engine_Collider_SetIsTrigger(int64_t handle, MonoBoolean value) {
    // MonoBoolean is a byte-sized integer, so whatever is not zero counts as true.
    ColliderOf(handle).isTrigger = value != 0;
}
MonoBoolean Rovane_Engine_Collider_GetEnabled(int64_t handle) {
    return ColliderOf(handle).enabled;
}
void Rovane_Engine_Collider_SetEnabled(int64_t handle, MonoBoolean value) {
    ColliderOf(handle).enabled = value != 0;
}
void Rovane_Engine_Collider_GetCenter(int64_t handle, engine::Vector3* value) {
    Out(value, ColliderOf(handle).center);
}
void Rovane_Engine_Collider_SetCenter(int64_t handle, engine::Vector3* value) {
    ColliderOf(handle).center = In(value);
}

// A handle of another collider type does not fit here, because the look-up asks for BoxCollider
// itself.
void Rovane_Engine_BoxCollider_GetSize(int64_t handle, engine::Vector3* value) {
    Out(value, ColliderOf<engine::BoxCollider>(handle).size);
}
void Rovane_Engine_BoxCollider_SetSize(int64_t handle, engine::Vector3* value) {
    ColliderOf<engine::BoxCollider>(handle).size = In(value);
}

float Rovane_Engine_SphereCollider_GetRadius(int64_t handle) {
    return ColliderOf<engine::SphereCollider>(handle).radius;
}
// The radius is stored as passed; this handler sets no range for it.
void Rovane_Engine_SphereCollider_SetRadius(int64_t handle, float value) {
    ColliderOf<engine::SphereCollider>(handle).radius = value;
}

}  // namespace rovane::script::api
