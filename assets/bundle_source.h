// Where the asset loader gets an engine bundle for a path: a seam, because
// the data file that holds bundles on the device ("res") belongs to a layer
// above the loader. The default opens the file at the path itself; the
// launcher installs one that looks inside the data file as well. Plain value;
// main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/assets/asset_bundle.h"

namespace rovane::assets {

struct BundleSource {
    std::function<std::shared_ptr<engine::AssetBundle>(const std::string& path)> load;
    std::function<std::shared_ptr<engine::BundleLoadOperation>(const std::string& path)> loadAsync;

    // engine::AssetBundle::LoadFromFile / LoadFromFileAsync of the path.
    static BundleSource Files();
};

}  // namespace rovane::assets
