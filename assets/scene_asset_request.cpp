/*
 * Carries a scene load through two stages, fetching the scene asset and letting the engine build
 * it. Load only starts the bundle; Update waits for it or reads the project file, then calls
 * Activate, and later updates follow the engine's operation. Errors go through Fail, which logs
 * them and finishes the request.
 */
#include "assets/scene_asset_request.h"

#include "assets/asset_loader.h"
#include "assets/loader_log.h"
#include "assets/project_asset_request.h"
#include "base/files.h"
#include "base/format.h"
#include "engine/assets/json_asset.h"

namespace rovane::assets {

SceneAssetRequest::SceneAssetRequest(std::string url, std::string bundleName, bool additive, bool runtimeMode)
    : AssetRequest(std::move(url), std::string(engine::AssetTypes::SCENE)),
      bundleName(std::move(bundleName)),
      additive(additive),
      _runtimeMode(runtimeMode) {}

std::string SceneAssetRequest::SceneName(const std::string& url) {
    std::string name = base::FinalComponent(url);
    size_t dot = name.rfind('.');
    // Only the last extension is cut: "Scenes/Cave.01.scene" gives "Cave.01". A dot in first place
    // is kept, so ".scene" does not become an empty name.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

void SceneAssetRequest::Load() {
    loadState = LoadState::Loading;
    if (_runtimeMode && bundleName.empty()) {
        Fail("error! file not exist:" + url);
        return;
    }
    // The bundle is requested asynchronously. In development mode nothing starts here, and the
    // file is read in the first Update.
    if (_runtimeMode) bundle = loader()->LoadBundle(bundleName, true);
}

bool SceneAssetRequest::Update() {
    if (loadState != LoadState::Loading) return false;
    // Checked first because an existing activation means the asset is already loaded and must not
    // be fetched again.
    if (_activation) {
        if (!_activation->IsDone()) {
            // An engine load at 0.4 shows as 0.7, while a bundle at 0.4 shows as 0.2 below.
            SetProgress(0.5f + 0.5f * _activation->Progress());
            return true;
        }
        Finish();
        return false;
    }
    if (_runtimeMode) {
        if (!bundle->AllDone()) {
            SetProgress(0.5f * bundle->Progress());
            return true;
        }
        if (!bundle->error.empty()) {
            Fail(bundle->error);
            return false;
        }
        // With an empty error the bundle pointer is set, since BundleRequest::Take records an
        // error for a null bundle.
        asset = bundle->assetBundle->LoadAsset(url, engine::AssetTypes::SCENE);
        if (!asset) {
            Fail(base::Format("{0} is not a scene in {1}.", url, bundleName));
            return false;
        }
    } else {
        std::string reason;
        asset = ProjectAssetRequest::ReadAsset(loader()->ProjectFile(url), url,
                                               std::string(engine::AssetTypes::SCENE), reason);
        if (!asset) {
            Fail(reason);
            return false;
        }
    }
    Activate();
    // Activate may already have finished the request, by failing or because the engine was done at
    // once.
    return !IsDone();
}

void SceneAssetRequest::Activate() {
    // The cast is unchecked and relies on assets of type SCENE being JsonAsset objects.
    auto scene = std::static_pointer_cast<engine::JsonAsset>(asset);
    if (!loader()->sceneActivator) {
        Fail(base::Format("No engine is there to build the scene {0}.", url));
        return;
    }
    try {
        // The activator gets a pointer into the asset's document, valid only while the asset
        // lives. One that builds later has to copy it, as Assets::BuildInEngine does.
        _activation = loader()->sceneActivator(SceneLoad{SceneName(url), url, &scene->document(), additive});
    } catch (const std::exception& failure) {
        // Turns the exception into a request error, so it does not escape through Update.
        Fail(base::Format("The scene {0} could not be built: {1}", url, base::ExceptionText(failure)));
        return;
    }
    if (!_activation) {
        Fail(base::Format("The scene {0} could not be built.", url));
        return;
    }
    SetProgress(0.5f);
    if (_activation->IsDone()) Finish();
}

void SceneAssetRequest::Fail(std::string text) {
    error = std::move(text);
    detail::LogError(error);
    Finish();
}

void SceneAssetRequest::Unload() {
    if (bundle) {
        bundle->Release();
        bundle.reset();
    }
    _activation.reset();
    asset.reset();
    loadState = LoadState::Unloaded;
}

}  // namespace rovane::assets
