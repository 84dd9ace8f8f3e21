// A comparable text for what an asset loader gives for a path: the asset's
// type and its bytes or document, or why it is missing. Lets tests compare
// two ways of loading the same content (bundles, the data file, the project).
#pragma once

#include <string>

#include "assets/asset_loader.h"
#include "engine/assets/json_asset.h"
#include "engine/assets/text_asset.h"

namespace rovane::test_support {

inline std::string DescribeAsset(assets::AssetLoader& loader, const std::string& path) {
    auto request = loader.LoadAsset(path, "Object");
    if (!request || !request->asset)
        return "missing: " + (request ? request->error : std::string("no request"));
    if (auto text = std::dynamic_pointer_cast<engine::TextAsset>(request->asset))
        return "text " + text->bytes();
    auto json = std::dynamic_pointer_cast<engine::JsonAsset>(request->asset);
    return request->asset->typeName() + " " + (json ? json->document().dump() : "?");
}

}  // namespace rovane::test_support
