// A scene load: takes the scene's bundle (runtime mode) or the project file
// (development mode) asynchronously, hands the scene document to the
// loader's scene activator and finishes when the engine has built the scene.
// Progress: the first half for the bundle, the second for the engine's load.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "assets/bundle_request.h"
#include "engine/core/async_operation.h"

namespace rovane::assets {

class SceneAssetRequest : public AssetRequest {
  public:
    // `bundleName` empty: the scene comes from the project (development mode).
    SceneAssetRequest(std::string url, std::string bundleName, bool additive, bool runtimeMode);

    std::string bundleName;
    bool additive;
    std::shared_ptr<BundleRequest> bundle;

    // The scene's name: the final path component without its extension.
    static std::string SceneName(const std::string& url);

    void Load() override;
    void Unload() override;
    bool Update() override;

  private:
    void Activate();
    void Fail(std::string text);

    bool _runtimeMode;
    std::shared_ptr<engine::AsyncOperation> _activation;
};

}  // namespace rovane::assets
