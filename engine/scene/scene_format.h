// The reader and writer of object-tree documents, the one format of scenes,
// prefabs and built-in resources:
//
//   {"objects":[{"id":1,"name":"Updater","active":true,"parent":0,"dontDestroy":false,
//     "components":[{"type":"Updater","enabled":true,"fields":{...}}]}]}
//
// "id" is a positive integer unique in the document; "parent" 0 (or absent)
// makes a root; a child may come before or after its parent; children keep
// document order. "active" defaults to true, "dontDestroy" to false,
// "enabled" (behaviours and colliders) to true, "fields" to {}. A
// "Transform" entry sets the object's own transform (every object has one;
// without an entry it is the identity, and an identity one is not written). Component fields are
// read through the field table (field_table.h), so references inside the
// document ({"ref": id}) resolve to the objects made from it.
// Main thread only (it creates scene objects).
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "engine/core/field_table.h"

namespace rovane::engine {

class Scene;
class SceneObject;

// A document whose structure is unusable: nothing was created.
class SceneFormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SceneFormat {
  public:
    // Checks the whole document, then creates its objects (roots under
    // `parent` when given, else in the scene being built or the active scene),
    // adds their components, reads their fields and only then wakes the
    // behaviours (Awake, OnEnable) in document order. A component type that
    // is not registered is skipped with a warning line; a field value that
    // does not fit is skipped with a warning line. Returns the new roots in
    // document order. Throws SceneFormatError for a malformed document
    // (missing or duplicate ids, unknown parents, parent cycles, wrong types).
    // `outside` resolves reference ids that the document does not define
    // (null: such references read as null).
    static std::vector<SceneObject*> Read(const nlohmann::json& document, SceneObject* parent = nullptr,
                                          const ObjectResolver& outside = {});
    // The checks of Read without creating anything (no engine needed):
    // throws SceneFormatError for a malformed document.
    static void Validate(const nlohmann::json& document);

    // Writes `roots` and all their descendants, ids numbered from 1 depth
    // first. Components of unregistered types are left out; references to
    // objects outside the written trees are written as null.
    // `outside` gives ids for objects outside the written trees (they must
    // not collide with 1..count); null writes such references as null.
    static nlohmann::json Write(const std::vector<const SceneObject*>& roots,
                                const ObjectIdLookup& outside = {});
    // Every root of `scene`.
    static nlohmann::json Write(const Scene& scene);
};

}  // namespace rovane::engine
