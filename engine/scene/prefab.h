// Instantiation of prefabs: an object tree made from a document (the
// scene_format.h form) or a deep copy of a live object tree, placed as a new
// root (or under `parent`). Copies go through the field table, so only
// registered component types and their stored fields are copied; references
// inside the copied tree point to the copies, references to objects outside
// it stay as they were. Behaviours of the new tree wake after the whole tree
// exists. Main thread only.
#pragma once

#include <nlohmann/json.hpp>

namespace rovane::engine {

class SceneObject;

class Prefab {
  public:
    // The first root of `document` (all its roots are created). Throws
    // SceneFormatError for a malformed document or one without objects.
    static SceneObject* Instantiate(const nlohmann::json& document, SceneObject* parent = nullptr);
    // A deep copy of `original` and its descendants, with the same names and
    // active flags; not marked DontDestroyOnLoad.
    static SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
};

}  // namespace rovane::engine
