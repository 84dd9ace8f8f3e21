// The request that Initialize returns: in runtime mode it opens the manifest
// bundle ("manifest.bundle" for "Assets/Manifest.asset"), reads the manifest
// into the loader's maps and unloads that bundle with its objects; in
// development mode it finishes at once without a manifest. Its error text
// says what was missing: the bundle (path + " LoadFromFile failed.") or the
// manifest ("manifest == null"). Main thread only.
#pragma once

#include <memory>

#include "assets/asset_request.h"
#include "engine/assets/asset_bundle.h"

namespace rovane::assets {

class ManifestRequest : public AssetRequest {
  public:
    ManifestRequest(std::string url, bool runtimeMode);

    // The bundle's file name for a manifest asset path: its final component
    // with ".asset" replaced by the bundle extension, in lower case.
    static std::string BundleNameFor(const std::string& url);

    void Load() override;
    void Unload() override;
    bool Update() override;
    void LoadImmediate() override;

  private:
    void ReadBundle();

    bool _runtimeMode;
    std::string _path;
    std::shared_ptr<engine::BundleLoadOperation> _operation;
};

}  // namespace rovane::assets
