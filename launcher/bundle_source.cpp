#include "launcher/bundle_source.h"

#include "assets/assets.h"
#include "launcher/versions.h"

namespace rovane::launcher {

assets::BundleSource VersionsBundleSource() {
    return {[](const std::string& path) { return Versions::LoadBundleFromFile(path); },
            [](const std::string& path) { return Versions::LoadBundleFromFileAsync(path); }};
}

void InstallVersionsBundleSource(assets::AssetLoader& loader) {
    loader.bundleSource = VersionsBundleSource();
}

void InstallVersionsBundleSource() {
    InstallVersionsBundleSource(assets::Assets::Loader());
}

}  // namespace rovane::launcher
