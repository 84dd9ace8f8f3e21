// A stored reference to an asset by its path and wanted type name, as scene
// and prefab documents hold it ({"asset": "Assets/...", "type": "TextAsset"}).
// The engine only carries it; the asset layer resolves it when it is used.
// A plain value; any thread.
#pragma once

#include <string>

namespace rovane::engine {

struct AssetReference {
    std::string path;
    std::string type;
    bool empty() const { return path.empty(); }
    friend bool operator==(const AssetReference&, const AssetReference&) = default;
};

}  // namespace rovane::engine
