// The loader's request for one bundle by name: the engine bundle opened
// through the loader's bundle source, and the requests of the bundles it
// depends on (each holding a reference). Synchronous or asynchronous; a
// synchronous load of a bundle that is still loading finishes it at once.
// Unloading drops the dependency references and unloads the engine bundle
// together with the objects loaded from it. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "assets/asset_request.h"
#include "engine/assets/asset_bundle.h"

namespace rovane::assets {

class BundleRequest : public AssetRequest {
  public:
    BundleRequest(std::string name, bool async)
        : AssetRequest(std::move(name), "AssetBundle"), _async(async) {}

    std::shared_ptr<engine::AssetBundle> assetBundle;
    std::vector<std::shared_ptr<BundleRequest>> dependencies;

    const std::string& name() const { return url; }
    // True when this bundle and all its dependencies are done.
    bool AllDone() const;

    void Load() override;
    void Unload() override;
    bool Update() override;
    void LoadImmediate() override;

  private:
    void Take(std::shared_ptr<engine::AssetBundle> bundle, const std::string& path);

    bool _async;
    std::shared_ptr<engine::BundleLoadOperation> _operation;
    std::string _path;
};

}  // namespace rovane::assets
