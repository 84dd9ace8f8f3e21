// The JSON view of a bundle file for `rovane inspect`: its length, its index
// (name, type, offset, length of each asset), the object trees of its scenes
// and prefabs and, for the manifest bundle, the manifest's records. Any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace rovane::tools {

// True when the file starts with the bundle magic.
bool LooksLikeBundle(const std::string& path);

// {"kind":"bundle","path":...,"len":N,"assets":[{"name","type","offset","len"}],
//  "manifest":{...} when it holds "Assets/Manifest.asset"}; a scene or prefab
// asset also carries its "objects" as a tree (ObjectTree). Sizes are "len"
// everywhere, as in the version and data files. Throws std::runtime_error
// when the file is not a readable bundle.
nlohmann::json InspectBundle(const std::string& path);

// An object-tree document (scene, prefab) as its hierarchy: the roots in
// document order, each {"name","id","active","components":[{"type","enabled",
// "fields"}],"children":[...]}. Throws std::runtime_error for a document
// whose structure is unusable.
nlohmann::json ObjectTree(const nlohmann::json& document);

}  // namespace rovane::tools
