// The JSON view of a bundle file for `rovane inspect`: its length, its index
// (name, type, offset, length of each asset) and, for the manifest bundle,
// the manifest's records. Any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace assets {

// True when the file starts with the bundle magic.
bool LooksLikeBundle(const std::string& path);

// {"kind":"bundle","path":...,"length":N,"assets":[{"name","type","offset","length"}],
//  "manifest":{...} when it holds "Assets/Manifest.asset"}. Throws
// std::runtime_error when the file is not a readable bundle.
nlohmann::json InspectBundle(const std::string& path);

}  // namespace assets
