/*
 * Loads the manifest bundle and hands its records to the loader. Load starts an asynchronous open,
 * then Update or LoadImmediate reaches ReadBundle once the operation is complete. ReadBundle
 * parses the data asset, passes the result on, unloads the bundle and finishes the request.
 */
#include "assets/manifest_request.h"

#include "assets/asset_loader.h"
#include "assets/loader_log.h"
#include "base/files.h"
#include "base/format.h"
#include "base/utf8.h"
#include "engine/assets/data_asset.h"

namespace rovane::assets {

ManifestRequest::ManifestRequest(std::string url, bool runtimeMode)
    : AssetRequest(std::move(url), Manifest::CLASS_NAME), _runtimeMode(runtimeMode) {}

std::string ManifestRequest::BundleNameFor(const std::string& url) {
    std::string name = base::FinalComponent(url);
    constexpr std::string_view ASSET = ".asset";
    // The length test comes first because the subtraction would wrap around for a shorter name.
    // "Manifest.asset" has 14 characters and is cut to the first 8, "Manifest"; a name with
    // another ending keeps it.
    if (name.size() >= ASSET.size() &&
        base::EqualsIgnoreCase(std::string_view(name).substr(name.size() - ASSET.size()), ASSET))
        name.resize(name.size() - ASSET.size());
    return base::ToLowerAscii(name + std::string(engine::AssetBundle::EXTENSION));
}

void ManifestRequest::Load() {
    if (!_runtimeMode) {
        Finish();
        return;
    }
    _path = loader()->BundlePath(BundleNameFor(url));
    // Set before the open because Update and LoadImmediate ignore a request that is not in this
    // state.
    loadState = LoadState::Loading;
    _operation = loader()->bundleSource.loadAsync(_path);
    // Without an operation ReadBundle finds no bundle and reports the failed open.
    if (!_operation) ReadBundle();
}

bool ManifestRequest::Update() {
    if (loadState != LoadState::Loading) return false;
    if (_operation && !_operation->IsDone()) {
        SetProgress(_operation->Progress());
        return true;
    }
    ReadBundle();
    return false;
}

void ManifestRequest::LoadImmediate() {
    if (loadState != LoadState::Loading) return;
    if (_operation) _operation->Complete();
    ReadBundle();
}

void ManifestRequest::ReadBundle() {
    auto bundle = _operation ? _operation->assetBundle() : nullptr;
    _operation.reset();
    if (!bundle) {
        error = _path + " LoadFromFile failed.";
        Finish();
        return;
    }
    auto data = std::dynamic_pointer_cast<engine::DataAsset>(bundle->LoadAsset(url, Manifest::CLASS_NAME));
    std::optional<Manifest> manifest;
    if (data) {
        std::string reason;
        manifest = Manifest::FromFields(data->fields(), &reason);
        // Only fields that do not parse are logged with a reason. A missing or differently typed
        // asset gives the same request error without this line.
        if (!manifest)
            detail::LogError(base::Format("The manifest in {0} does not read: {1}", _path, reason));
    }
    if (manifest)
        loader()->OnLoadManifest(*manifest);
    else
        error = "manifest == null";
    // The parsed manifest owns its strings and vectors, so it does not depend on the bundle's
    // objects.
    bundle->Unload(true);
    Finish();
}

void ManifestRequest::Unload() {
    _operation.reset();
    asset.reset();
    loadState = LoadState::Unloaded;
}

}  // namespace rovane::assets
