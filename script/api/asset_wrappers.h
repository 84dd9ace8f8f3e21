// How scripts see an asset of the loader: a copy made of its stored type and
// bytes (a text asset's own bytes, a JSON document's text), so that it stays
// valid after the loader unloads its bundle. Contents() gives those two
// parts; Wrap() makes the script API's asset object of them in a domain.
// Main thread, like the loader's assets.
#pragma once

#include <string>
#include <utility>

#include "engine/assets/asset.h"
#include "script/runtime/script_object.h"

namespace rovane::script {

class Domain;

class AssetWrappers {
  public:
    // The stored type and the bytes; ManagedError (FileNotFoundException) for
    // an asset kind that scripts cannot load.
    static std::pair<std::string, std::string> Contents(const engine::Asset& asset);
    // A Rovane.Engine.Asset of the asset's kind, named by the asset's path.
    static ScriptObject Wrap(Domain& domain, const engine::Asset& asset);
};

}  // namespace rovane::script
