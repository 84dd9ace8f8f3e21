/*
 * Reads an asset from the content project's files instead of a bundle. Load reads at once or
 * leaves the work to the next Update or to LoadImmediate; each route goes through Read. ReadAsset
 * is static and independent of a request, so scene requests use it too.
 */
#include "assets/project_asset_request.h"

#include "assets/asset_kind.h"
#include "assets/asset_loader.h"
#include "base/files.h"
#include "base/format.h"

namespace rovane::assets {

std::shared_ptr<engine::Asset> ProjectAssetRequest::ReadAsset(const std::string& file, const std::string& url,
                                                              const std::string& type, std::string& error) {
    // A file that exists but cannot be read gives the same "not exist" error as a missing one.
    auto bytes = file.empty() || !base::FileExists(file) ? std::nullopt : base::ReadFile(file);
    if (!bytes) {
        error = "error! file not exist:" + url;
        return nullptr;
    }
    std::string reason;
    auto stored = AssetKind::TypeFor(url, *bytes, &reason);
    if (!stored) {
        error = base::Format("{0}: {1}", url, reason);
        return nullptr;
    }
    // The type found from path and content is checked against the requested one before any asset
    // is built.
    if (!engine::Asset::TypeMatches(*stored, type)) {
        error = base::Format("{0} is a {1}, not a {2}.", url, *stored, type);
        return nullptr;
    }
    // The bytes are moved into the asset, so they must not be used after this call.
    auto asset = engine::Asset::FromBytes(url, *stored, std::move(*bytes));
    if (!asset) error = base::Format("{0} could not be read as {1}.", url, *stored);
    return asset;
}

void ProjectAssetRequest::Load() {
    if (_async)
        loadState = LoadState::Loading;
    else
        Read();
}

void ProjectAssetRequest::Read() {
    // Keeps the request from reading and finishing twice. The flag is not cleared by Unload, so
    // one request reads its file at most once.
    if (_read) return;
    _read = true;
    asset = ReadAsset(loader()->ProjectFile(url), url, assetType, error);
    Finish();
}

// Reading takes a single step, so no further update is ever asked for.
bool ProjectAssetRequest::Update() {
    if (loadState == LoadState::Loading) Read();
    return false;
}

void ProjectAssetRequest::LoadImmediate() {
    if (loadState == LoadState::Loading) Read();
}

void ProjectAssetRequest::Unload() {
    asset.reset();
    loadState = LoadState::Unloaded;
}

}  // namespace rovane::assets
