/*
 * Resolves a requested path to a mapped one, then shares an existing request for it or starts a
 * new one. Each new request gets the loader pointer before it loads, and stays in the loading list
 * until it is done. Update advances bundles first, then the pending requests, and finally unloads
 * what is done and has no references. The manifest maps drive the lookups in runtime mode, so the
 * manifest must be loaded before assets are asked for. Bundles are counted separately from assets,
 * and a bundle holds references to its dependencies.
 */
#include "assets/asset_loader.h"

#include <algorithm>

#include "assets/bundle_asset_request.h"
#include "assets/loader_log.h"
#include "assets/manifest_request.h"
#include "assets/project_asset_request.h"
#include "assets/scene_asset_request.h"
#include "base/files.h"
#include "base/format.h"
#include "engine/assets/asset_bundle.h"

namespace rovane::assets {

AssetLoader::AssetLoader() = default;

AssetLoader::~AssetLoader() {
    // Callers may keep requests beyond the loader; they must not reach back.
    for (auto& [url, request] : _assets) request->AttachLoader(nullptr);
    for (auto& [name, request] : _bundles) request->AttachLoader(nullptr);
    for (auto& request : _loading) request->AttachLoader(nullptr);
    for (auto& request : _scenes) request->AttachLoader(nullptr);
}

std::shared_ptr<AssetRequest> AssetLoader::Initialize() {
    // Loading a manifest adds to the maps instead of replacing them, so entries of an earlier
    // manifest have to go first.
    Clear();
    detail::Log(base::Format("Initialize with: runtimeMode={0}\nbasePath：{1}\nupdatePath={2}", runtimeMode,
                             basePath, updatePath));
    auto request = std::make_shared<ManifestRequest>(Manifest::ASSET_PATH, runtimeMode);
    request->AttachLoader(this);
    request->Load();
    // The loader keeps the manifest request only while it is pending; afterwards the caller's
    // pointer is what keeps it alive.
    if (!request->IsDone()) _loading.push_back(request);
    return request;
}

void AssetLoader::AddSearchPath(const std::string& path) {
    if (std::find(_searchPaths.begin(), _searchPaths.end(), path) == _searchPaths.end())
        _searchPaths.push_back(path);
}

void AssetLoader::OnLoadManifest(const Manifest& manifest) {
    // Duplicates are dropped but the order is kept, because ResolveVariant takes the first active
    // variant that fits.
    for (const auto& variant : manifest.activeVariants)
        if (std::find(_activeVariants.begin(), _activeVariants.end(), variant) == _activeVariants.end())
            _activeVariants.push_back(variant);
    // Signed, so that a negative index from the manifest compares correctly. With 3 bundles, the
    // indexes -1 and 3 are both logged and skipped, and the remaining entries still load.
    const auto count = static_cast<int64_t>(manifest.bundles.size());
    for (const auto& bundle : manifest.bundles) {
        std::vector<std::string> dependencies;
        for (int32_t index : bundle.deps) {
            if (index >= 0 && index < count)
                dependencies.push_back(manifest.bundles[static_cast<size_t>(index)].name);
            else
                detail::LogError(base::Format("{0} dependency {1} not exist.", bundle.name, index));
        }
        // Every listed bundle gets an entry, even one without dependencies; ResolveVariant relies
        // on this to tell whether a bundle exists.
        _bundleToDependencies[bundle.name] = std::move(dependencies);
    }
    for (const auto& ref : manifest.assets) {
        if (ref.dir < 0 || ref.dir >= static_cast<int64_t>(manifest.dirs.size())) {
            detail::LogError(base::Format("{0} dir {1} not exist.", ref.name, ref.dir));
            continue;
        }
        std::string path = manifest.dirs[static_cast<size_t>(ref.dir)] + "/" + ref.name;
        detail::Log("OnLoadManifest loading: " + path);
        if (ref.bundle >= 0 && ref.bundle < count)
            _assetToBundle[path] = manifest.bundles[static_cast<size_t>(ref.bundle)].name;
        else
            detail::LogError(base::Format("{0} bundle {1} not exist.", path, ref.bundle));
    }
}

std::vector<std::string> AssetLoader::GetDependencies(const std::string& bundle) const {
    auto found = _bundleToDependencies.find(bundle);
    return found == _bundleToDependencies.end() ? std::vector<std::string>() : found->second;
}

std::string AssetLoader::BundlePath(const std::string& name) const {
    // A loose copy in the update folder wins over the shipped one. The base path is returned
    // without checking that the file exists.
    if (!updatePath.empty() && base::FileExists(updatePath + name)) return updatePath + name;
    return basePath + name;
}

void AssetLoader::ReloadFromFile(const std::string& path, const std::string& file) {
    _reloadedFiles[path] = file;
    auto found = _assets.find(path);
    if (found == _assets.end()) return;
    // Moved aside instead of just erased, so that UnloadUnused can still call Unload on it once
    // its count reaches zero.
    _replaced.push_back(std::move(found->second));
    _assets.erase(found);
    UnloadUnused();
}

std::string AssetLoader::ProjectFile(const std::string& path) const {
    if (auto reloaded = _reloadedFiles.find(path); reloaded != _reloadedFiles.end()) return reloaded->second;
    // Paths come from scripts and stored records: none may leave the project.
    if (path.empty() || path.front() == '/' || path.front() == '\\') return {};
    // Compares whole segments between either kind of slash: "Assets/../x" is refused, while
    // "Assets/a..b.txt" passes. The bound includes the path's size, so an empty last segment is
    // handled too, and start never passes the end when compare runs.
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return {};
        start = end + 1;
    }
    return projectRoot + "/" + path;
}

bool AssetLoader::IsMapped(const std::string& path) const {
    if (runtimeMode) return _assetToBundle.contains(path);
    std::string file = ProjectFile(path);
    return !file.empty() && base::FileExists(file);
}

std::string AssetLoader::BundleOf(const std::string& path) const {
    auto found = _assetToBundle.find(path);
    return found == _assetToBundle.end() ? std::string() : found->second;
}

std::string AssetLoader::GetExistPath(const std::string& path, bool& mapped) const {
    mapped = true;
    detail::Log("GetExistPath:" + path);
    // The path as given is tried first, then each search path in the order added. With the search
    // path "Assets/Text", "Greeting.txt" is looked up as itself and then as
    // "Assets/Text/Greeting.txt".
    if (IsMapped(path)) return path;
    for (const auto& searchPath : _searchPaths) {
        detail::Log("search Path: " + searchPath);
        std::string candidate = searchPath + "/" + path;
        if (IsMapped(candidate)) return candidate;
    }
    detail::LogError("Resource not packaged: " + path);
    mapped = false;
    return path;
}

// A bundle named "<base>.<variant>.bundle" is replaced by the bundle of the
// same base for an active variant, when the manifest lists one.
std::string AssetLoader::ResolveVariant(const std::string& bundle) const {
    if (_activeVariants.empty()) return bundle;
    std::string stem = bundle;
    std::string extension(engine::AssetBundle::EXTENSION);
    if (stem.ends_with(extension))
        stem.resize(stem.size() - extension.size());
    else
        extension.clear();
    // For "ui.hd.bundle" the stem is "ui.hd" and the base "ui", so an active variant "sd" gives
    // "ui.sd.bundle" if the manifest lists it. "ui.bundle" has no dot left in its stem and comes
    // back unchanged.
    size_t dot = stem.rfind('.');
    if (dot == std::string::npos || dot == 0) return bundle;
    std::string base = stem.substr(0, dot);
    for (const auto& variant : _activeVariants) {
        std::string candidate = base + "." + variant + extension;
        if (_bundleToDependencies.contains(candidate)) return candidate;
    }
    return bundle;
}

std::shared_ptr<BundleRequest> AssetLoader::LoadBundle(const std::string& name, bool async) {
    std::vector<std::string> chain;
    return LoadBundle(name, async, chain);
}

std::shared_ptr<BundleRequest> AssetLoader::LoadBundle(const std::string& name, bool async,
                                                       std::vector<std::string>& chain) {
    std::string resolved = ResolveVariant(name);
    // Looked up by the resolved name, so names that lead to the same variant share one request.
    // Each call takes one reference, and a synchronous call finishes a load that is still pending.
    if (auto found = _bundles.find(resolved); found != _bundles.end()) {
        found->second->Retain();
        if (!async) found->second->LoadImmediate();
        return found->second;
    }
    auto request = std::make_shared<BundleRequest>(resolved, async);
    request->AttachLoader(this);
    _bundles[resolved] = request;
    request->Load();
    // The chain holds only the bundles between the first request and this one, and is popped on
    // the way out. Two bundles may therefore share a dependency, while A to B to A is caught at
    // the second A. Following it would make both hold a reference to each other, and neither count
    // could reach zero.
    chain.push_back(resolved);
    for (const auto& dependency : GetDependencies(resolved)) {
        if (std::find(chain.begin(), chain.end(), ResolveVariant(dependency)) != chain.end()) {
            detail::LogWarning(base::Format("{0} depends on {1} in a cycle; the cycle is not followed.",
                                            resolved, dependency));
            continue;
        }
        request->dependencies.push_back(LoadBundle(dependency, async, chain));
    }
    chain.pop_back();
    return request;
}

std::shared_ptr<AssetRequest> AssetLoader::Load(const std::string& path, const std::string& type,
                                                bool async) {
    if (path.empty()) {
        detail::LogError("invalid path");
        return nullptr;
    }
    bool mapped = false;
    std::string url = GetExistPath(path, mapped);
    // The key is the resolved path alone, so a later call gets the existing request whatever type
    // it names.
    if (auto found = _assets.find(url); found != _assets.end()) {
        found->second->Retain();
        if (!async) found->second->LoadImmediate();
        return found->second;
    }
    std::shared_ptr<AssetRequest> request;
    // A reloaded path is read from its file even in runtime mode. An unmapped path still gets a
    // request, with an empty bundle name.
    if (runtimeMode && _reloadedFiles.count(url) == 0)
        request =
            std::make_shared<BundleAssetRequest>(url, type, mapped ? BundleOf(url) : std::string(), async);
    else
        request = std::make_shared<ProjectAssetRequest>(url, type, async);
    Track(request);
    _assets[url] = request;
    return request;
}

void AssetLoader::Track(const std::shared_ptr<AssetRequest>& request) {
    // Attached before Load, because a request may need the loader while loading. One that finishes
    // inside Load never enters the loading list.
    request->AttachLoader(this);
    request->Load();
    if (!request->IsDone()) _loading.push_back(request);
}

std::shared_ptr<AssetRequest> AssetLoader::LoadAsset(const std::string& path, const std::string& type) {
    return Load(path, type, false);
}

std::shared_ptr<AssetRequest> AssetLoader::LoadAssetAsync(const std::string& path, const std::string& type) {
    return Load(path, type, true);
}

std::shared_ptr<AssetRequest> AssetLoader::LoadSceneAsync(const std::string& path, bool additive) {
    if (path.empty()) {
        detail::LogError("invalid path");
        return nullptr;
    }
    bool mapped = false;
    std::string url = GetExistPath(path, mapped);
    auto request = std::make_shared<SceneAssetRequest>(
        url, runtimeMode && mapped ? BundleOf(url) : std::string(), additive, runtimeMode);
    // The loader holds the running scene's reference: a later scene load that
    // replaces it, or Clear, drops it.
    if (!additive) {
        // This only lowers the count; the old scene is unloaded by a later UnloadUnused, once it
        // is done and nobody else holds it.
        if (_runningScene) _runningScene->Release();
        _runningScene = request;
    }
    _scenes.push_back(request);
    Track(request);
    return request;
}

void AssetLoader::Update() {
    for (auto& [name, bundle] : _bundles)
        if (!bundle->IsDone()) bundle->Update();
    auto loading = _loading;  // callbacks may start new loads
    for (auto& request : loading) {
        // A request that throws is logged without stopping the others, and stays in the list for
        // the next update unless it is done.
        try {
            request->Update();
        } catch (const std::exception& failure) {
            detail::LogError(base::Format("{0}: {1}", request->url, base::ExceptionText(failure)));
        }
    }
    std::erase_if(_loading, [](const auto& request) { return request->IsDone(); });
    UnloadUnused();
}

// Scenes, replaced copies and assets go before bundles, since unloading them can free the bundles
// they use. A request with no references that is still loading is kept until it is done.
void AssetLoader::UnloadUnused() {
    auto unused = [](const std::shared_ptr<AssetRequest>& request) {
        return request->refCount() <= 0 && request->IsDone();
    };
    std::erase_if(_scenes, [&](const auto& scene) {
        if (!unused(scene)) return false;
        scene->Unload();
        if (_runningScene == scene) _runningScene.reset();
        return true;
    });
    std::erase_if(_replaced, [&](const auto& request) {
        if (!unused(request)) return false;
        request->Unload();
        return true;
    });
    for (auto it = _assets.begin(); it != _assets.end();) {
        if (unused(it->second)) {
            it->second->Unload();
            it = _assets.erase(it);
        } else {
            ++it;
        }
    }
    // Unloading a bundle releases its dependencies, which may then go too.
    for (bool changed = true; changed;) {
        // The map is walked by name, so a dependency may be passed before its user goes. If only
        // "b" uses "a", the first sweep removes "b", the second "a", and the third finds nothing
        // and ends the loop.
        changed = false;
        for (auto it = _bundles.begin(); it != _bundles.end();) {
            if (unused(it->second)) {
                it->second->Unload();
                it = _bundles.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
    }
}

// The running scene is released first so that the unload below can take it. Requests still
// referenced or loading stay, and so do the files registered for reload.
void AssetLoader::Clear() {
    if (_runningScene) {
        _runningScene->Release();
        _runningScene.reset();
    }
    UnloadUnused();
    _searchPaths.clear();
    _activeVariants.clear();
    _assetToBundle.clear();
    _bundleToDependencies.clear();
}

}  // namespace rovane::assets
