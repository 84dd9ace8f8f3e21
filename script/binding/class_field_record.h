// `ClassFieldRecord` (stored as `_ClassField`): one field assignment of a binding record: which member of
// the script instance to fill (`fieldName`, a field first, else a property),
// the kind of value and its text, and for the object kinds a directly chosen
// scene object. `FieldList` is the ordered list of them as scenes store it.
// Plain values; the binder writes back into `value` for `Bool` (lower-cased)
// and `EngineComponent` (cut at the first "."). Main thread (the scene
// object reference).
#pragma once

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/scene/scene_object.h"
#include "script/binding/field_type.h"

namespace rovane::script {

struct ClassFieldRecord {
    FieldType fieldType = FieldType::Short;
    std::string fieldName;
    std::string value;
    engine::Ref<engine::SceneObject> sceneObject;
};

class FieldList {
  public:
    FieldList() = default;
    FieldList(std::vector<ClassFieldRecord> items) : _items(std::move(items)) {}

    size_t Count() const { return _items.size(); }
    // A copy of the records in list order.
    std::vector<ClassFieldRecord> ToArray() const { return _items; }

    std::vector<ClassFieldRecord>& Items() { return _items; }
    const std::vector<ClassFieldRecord>& Items() const { return _items; }

  private:
    std::vector<ClassFieldRecord> _items;
};

}  // namespace rovane::script
