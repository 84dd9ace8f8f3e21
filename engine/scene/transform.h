// Where a scene object is: its position, rotation and scale relative to its
// parent object (local values, stored), and the world values computed from
// the object hierarchy on every read, so they are right after any
// re-parenting. Every scene object has exactly one, made with the object and
// listed first among its components (SceneObject::transform()); it cannot be
// added a second time or destroyed apart from its object. The hierarchy is
// the scene objects' own: parent() is the parent object's transform.
//
// World scale (lossyScale) is exact while rotations do not mix differently
// scaled axes; otherwise it is the scale along the world rotation's axes (the
// skew of such a hierarchy has no scale form). Main thread only.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace rovane::engine {

class Transform final : public Component {
  public:
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::one();

    Vector3 position() const;
    void SetPosition(const Vector3& position);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& rotation);
    // Degrees (Quaternion::Euler's order).
    Vector3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& angles) { localRotation = Quaternion::Euler(angles); }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& angles) { SetRotation(Quaternion::Euler(angles)); }
    Vector3 lossyScale() const;

    // The parent object's transform; null for a root.
    Transform* parent() const;
    // Moves the object under `parent`'s object (null: a root of its scene),
    // like SceneObject::SetParent. With `worldPositionStays` the local values
    // change so that the world position, rotation and scale stay; otherwise
    // the local values stay. Throws std::invalid_argument for a cycle.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    // The transform of the descendant at the relative path "a/b"; null when missing.
    Transform* Find(std::string_view path) const;
    size_t childCount() const;
    Transform* GetChild(size_t index) const;

    // A point from this transform's local space to world space, and back.
    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    // A direction: rotation only (length kept).
    Vector3 TransformDirection(const Vector3& direction) const { return rotation() * direction; }
    Vector3 InverseTransformDirection(const Vector3& direction) const {
        return rotation().Inverse() * direction;
    }
    // A vector: scale and rotation, no translation.
    Vector3 TransformVector(const Vector3& vector) const;

    // Made by SceneObject only (one per object); public for std::make_shared.
    Transform() = default;

  protected:
    // Refused with an error line: a transform goes with its object.
    void DestroyNow() override;
};

}  // namespace rovane::engine
