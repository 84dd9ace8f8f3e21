// A scene as stored in a bundle: an object-tree JSON document (the format of
// engine/scene/scene_format.h) that the scene manager builds objects from.
#pragma once

#include "engine/assets/json_asset.h"

namespace rovane::engine {

class SceneAsset : public JsonAsset {
  public:
    SceneAsset(std::string name, nlohmann::json document)
        : JsonAsset(std::move(name), std::string(AssetTypes::SCENE), std::move(document)) {}
};

}  // namespace rovane::engine
