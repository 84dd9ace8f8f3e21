/*
 * Looks up a component's names and passes its destruction on to Lifecycle.
 */
#include "engine/core/component.h"

#include <typeinfo>

#include "engine/core/field_table.h"
#include "engine/core/lifecycle.h"
#include "engine/scene/scene_object.h"

namespace rovane::engine {

const std::string& Component::name() const {
    // Static because the caller gets a reference that must outlive this call.
    static const std::string none;
    return _sceneObject != nullptr ? _sceneObject->name : none;
}

std::string Component::TypeName() const {
    // typeid yields the concrete type here, not Component.
    const TypeInfo* info = FieldTable::Find(std::type_index(typeid(*this)));
    return info != nullptr ? info->name : std::string();
}

void Component::DestroyNow() {
    Lifecycle::DestroyComponent(*this);
}

}  // namespace rovane::engine
