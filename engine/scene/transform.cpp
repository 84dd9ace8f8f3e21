/*
 * Converts between local and world values by walking the parent() links, one step per ancestor.
 * Points go up the chain through scale, then rotation, then translation, and the inverse undoes
 * this from the root down. The world setters convert the wanted value into the parent's space and
 * store only local fields. SetParent() combines both: it reads the world values, lets the scene
 * object change the hierarchy, then writes them back.
 */
#include "engine/scene/transform.h"

#include <cmath>

#include "base/format.h"
#include "base/log.h"
#include "engine/scene/scene_object.h"

namespace rovane::engine {

namespace {

// Division that maps a zero scale to zero instead of infinity.
float SafeDivide(float value, float divisor) {
    return divisor == 0 ? 0.0f : value / divisor;
}

Vector3 SafeDivide(const Vector3& value, const Vector3& divisor) {
    return {SafeDivide(value.x, divisor.x), SafeDivide(value.y, divisor.y), SafeDivide(value.z, divisor.z)};
}

}  // namespace

Transform* Transform::parent() const {
    const SceneObject* object = sceneObject();
    if (object == nullptr || object->parent() == nullptr) return nullptr;
    return object->parent()->transform();
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
    Vector3 result = point;
    // Along one axis without rotation, point 3 under scale 2 and position 10 becomes 3 * 2 + 10 =
    // 16, which the next ancestor takes as its input.
    for (const Transform* t = this; t != nullptr; t = t->parent()) {
        result = t->localRotation * Vector3::Scale(t->localScale, result) + t->localPosition;
    }
    return result;
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    const Transform* up = parent();
    // The recursion undoes the ancestors first, then this transform in reverse order: (16 - 10) /
    // 2 = 3. An axis with zero scale comes back as 0, because its original coordinate is lost.
    const Vector3 inParent = up != nullptr ? up->InverseTransformPoint(point) : point;
    return SafeDivide(localRotation.Inverse() * (inParent - localPosition), localScale);
}

Vector3 Transform::TransformVector(const Vector3& vector) const {
    Vector3 result = vector;
    for (const Transform* t = this; t != nullptr; t = t->parent()) {
        result = t->localRotation * Vector3::Scale(t->localScale, result);
    }
    return result;
}

Vector3 Transform::position() const {
    const Transform* up = parent();
    // localPosition already lies in the parent's space, so the walk starts at the parent; starting
    // here would wrongly apply this transform's own scale and rotation to it.
    return up != nullptr ? up->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(const Vector3& position) {
    const Transform* up = parent();
    localPosition = up != nullptr ? up->InverseTransformPoint(position) : position;
}

Quaternion Transform::rotation() const {
    Quaternion result = localRotation;
    for (const Transform* t = parent(); t != nullptr; t = t->parent()) result = t->localRotation * result;
    return result;
}

void Transform::SetRotation(const Quaternion& rotation) {
    const Transform* up = parent();
    localRotation = up != nullptr ? up->rotation().Inverse() * rotation : rotation;
}

Vector3 Transform::lossyScale() const {
    // The world image of each local axis, measured along the world rotation's
    // matching axis.
    const Quaternion world = rotation();
    // The dot product keeps the sign: an axis mirrored by scale -2 reads -2, where measuring its
    // length would give 2.
    return {Vector3::Dot(world * Vector3{1, 0, 0}, TransformVector({1, 0, 0})),
            Vector3::Dot(world * Vector3{0, 1, 0}, TransformVector({0, 1, 0})),
            Vector3::Dot(world * Vector3{0, 0, 1}, TransformVector({0, 0, 1}))};
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    SceneObject* object = sceneObject();
    if (object == nullptr || object->IsDestroyed()) return;
    // World values must be read before the move, since the same local values mean something else
    // under a new parent. If the move throws, no local value has changed yet.
    const Vector3 position = this->position();
    const Quaternion rotation = this->rotation();
    const Vector3 scale = lossyScale();
    object->SetParent(parent != nullptr ? parent->sceneObject() : nullptr);
    if (!worldPositionStays) return;
    SetPosition(position);
    SetRotation(rotation);
    const Transform* up = this->parent();
    // World scale 6 under a parent of world scale 2 is stored as 3.
    localScale = up != nullptr ? SafeDivide(scale, up->lossyScale()) : scale;
}

Transform* Transform::Find(std::string_view path) const {
    const SceneObject* object = sceneObject();
    SceneObject* found = object != nullptr ? object->FindChild(path) : nullptr;
    return found != nullptr ? found->transform() : nullptr;
}

size_t Transform::childCount() const {
    return sceneObject() != nullptr ? sceneObject()->ChildCount() : 0;
}

Transform* Transform::GetChild(size_t index) const {
    SceneObject* child = sceneObject() != nullptr ? sceneObject()->GetChild(index) : nullptr;
    return child != nullptr ? child->transform() : nullptr;
}

void Transform::DestroyNow() {
    base::Debug::LogError(base::Format(
        "The Transform of the object {0} cannot be destroyed; destroy the object instead", name()));
}

}  // namespace rovane::engine
