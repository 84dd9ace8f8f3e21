#include "assets/bundle_asset_request.h"

#include "assets/asset_loader.h"
#include "base/format.h"

namespace rovane::assets {

void BundleAssetRequest::Load() {
    if (bundleName.empty()) {
        error = "error! file not exist:" + url;
        Finish();
        return;
    }
    bundle = loader()->LoadBundle(bundleName, _async);
    if (_async) {
        loadState = LoadState::Loading;
        return;
    }
    LoadFromBundle();
}

void BundleAssetRequest::LoadFromBundle() {
    if (!bundle->error.empty()) {
        error = bundle->error;
    } else if (bundle->assetBundle) {
        // The whole path first, so that two files of the same name in one
        // bundle stay apart; the bundle falls back to the final component.
        asset = bundle->assetBundle->LoadAsset(url, assetType);
        if (!asset)
            error = base::Format("{0} could not be loaded as {1} from {2}.", url, assetType, bundleName);
    }
    Finish();
}

bool BundleAssetRequest::Update() {
    if (loadState != LoadState::Loading) return false;
    if (!bundle->AllDone()) {
        SetProgress(bundle->Progress() * 0.9f);
        return true;
    }
    LoadFromBundle();
    return false;
}

void BundleAssetRequest::LoadImmediate() {
    if (loadState != LoadState::Loading) return;
    bundle->LoadImmediate();
    LoadFromBundle();
}

void BundleAssetRequest::Unload() {
    if (bundle) {
        bundle->Release();
        bundle.reset();
    }
    asset.reset();
    loadState = LoadState::Unloaded;
}

}  // namespace rovane::assets
