// A prefab as stored in a bundle: an object-tree JSON document that is
// instantiated as a new root object. Loaded under the type name "GameObject".
#pragma once

#include "engine/assets/json_asset.h"

namespace rovane::engine {

class PrefabAsset : public JsonAsset {
  public:
    PrefabAsset(std::string name, nlohmann::json document)
        : JsonAsset(std::move(name), std::string(AssetTypes::PREFAB), std::move(document)) {}
};

}  // namespace rovane::engine
