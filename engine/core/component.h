// The base of everything attached to a scene object. A component belongs to
// exactly one scene object for its whole life; the object owns it (shared_ptr
// in its component list) and destroys it with itself. Plain components have
// no life-cycle; behaviours (behaviour.h) add one. Made only through
// SceneObject::AddComponent. Main thread only.
#pragma once

#include <string>

#include "engine/core/object.h"

namespace rovane::engine {

class SceneObject;

class Component : public Object {
  public:
    ~Component() override = default;

    // The object this component is attached to; null only after destruction.
    SceneObject* sceneObject() const { return _sceneObject; }
    // The name of the scene object.
    const std::string& name() const;
    // The type name under which the component type is registered in the
    // field table (field_table.h), or "" for an unregistered type.
    std::string TypeName() const;

  protected:
    Component() = default;
    void DestroyNow() override;

  private:
    friend class SceneObject;
    friend struct Lifecycle;
    SceneObject* _sceneObject = nullptr;
};

}  // namespace rovane::engine
