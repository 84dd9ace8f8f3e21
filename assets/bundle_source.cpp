/*
 * Builds the default source, whose two functions pass the path unchanged to the engine's file
 * loaders.
 */
#include "assets/bundle_source.h"

namespace rovane::assets {

BundleSource BundleSource::Files() {
    return {[](const std::string& path) { return engine::AssetBundle::LoadFromFile(path); },
            [](const std::string& path) { return engine::AssetBundle::LoadFromFileAsync(path); }};
}

}  // namespace rovane::assets
