/*
 * Opens one engine bundle and tracks it together with the bundles it depends on. Load either
 * finishes at once or leaves an operation that Update polls and LoadImmediate forces; these routes
 * end in Take, which stores the bundle or the error and finishes the request.
 */
#include "assets/bundle_request.h"

#include "assets/asset_loader.h"

namespace rovane::assets {

// Done includes failed, since Take also finishes a request without a bundle, so callers check
// error separately. The recursion needs dependencies without cycles.
bool BundleRequest::AllDone() const {
    if (!IsDone()) return false;
    for (const auto& dependency : dependencies)
        if (!dependency->AllDone()) return false;
    return true;
}

void BundleRequest::Load() {
    _path = loader()->BundlePath(name());
    if (!_async) {
        Take(loader()->bundleSource.load(_path), _path);
        return;
    }
    loadState = LoadState::Loading;
    _operation = loader()->bundleSource.loadAsync(_path);
    // No operation means the open could not start. It is finished as a failure here because Update
    // ignores a request without an operation.
    if (!_operation) Take(nullptr, _path);
}

void BundleRequest::Take(std::shared_ptr<engine::AssetBundle> bundle, const std::string& path) {
    _operation.reset();
    assetBundle = std::move(bundle);
    if (!assetBundle) error = path + " LoadFromFile failed.";
    Finish();
}

// True asks for another update. Only this bundle's own file is followed here; waiting for
// dependencies is left to AllDone.
bool BundleRequest::Update() {
    if (loadState != LoadState::Loading || !_operation) return false;
    if (!_operation->IsDone()) {
        SetProgress(_operation->Progress());
        return true;
    }
    Take(_operation->assetBundle(), _path);
    return false;
}

void BundleRequest::LoadImmediate() {
    if (loadState == LoadState::Loading && _operation) {
        _operation->Complete();
        Take(_operation->assetBundle(), _path);
    }
    // Runs even if this bundle is already done, because its dependencies may still be loading.
    for (const auto& dependency : dependencies) dependency->LoadImmediate();
}

void BundleRequest::Unload() {
    for (const auto& dependency : dependencies) dependency->Release();
    // Emptying the list keeps a second Unload from releasing the same references again.
    dependencies.clear();
    if (assetBundle) assetBundle->Unload(true);
    assetBundle.reset();
    _operation.reset();
    asset.reset();
    loadState = LoadState::Unloaded;
}

}  // namespace rovane::assets
