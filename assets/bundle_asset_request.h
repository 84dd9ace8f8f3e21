// A request for one asset held in a bundle: loads the bundle (with its
// dependencies) through the loader and the asset from it. The synchronous
// form is done on return from Load; the asynchronous form waits for the
// bundle in the loader's per-frame update. A request made without a bundle
// (the path is not in the manifest) finishes with the error text
// "error! file not exist:" followed by the path. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "assets/bundle_request.h"

namespace rovane::assets {

class BundleAssetRequest : public AssetRequest {
  public:
    BundleAssetRequest(std::string url, std::string assetType, std::string bundleName, bool async = false)
        : AssetRequest(std::move(url), std::move(assetType)),
          bundleName(std::move(bundleName)),
          _async(async) {}

    std::string bundleName;
    std::shared_ptr<BundleRequest> bundle;

    void Load() override;
    void Unload() override;
    bool Update() override;
    void LoadImmediate() override;

  private:
    void LoadFromBundle();
    bool _async;
};

}  // namespace rovane::assets
