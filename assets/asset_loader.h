// The asset loader: maps asset paths to the bundles that hold them (from the
// manifest), loads bundles with their dependencies from the loose copy in
// `updatePath`, the data file, or `basePath` (through `bundleSource`), loads
// assets and scenes synchronously or in its per-frame update, and unloads
// what nobody references. With `runtimeMode` false (development) it loads
// assets straight from the content project's files under `projectRoot`.
//
// The loader owns its requests and bundles together with the callers that
// hold them (std::shared_ptr; reference counts say who still uses them). One
// process-wide instance serves the game (see Assets); tests make their own.
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "assets/asset_request.h"
#include "assets/bundle_request.h"
#include "assets/bundle_source.h"
#include "assets/manifest.h"
#include "engine/core/async_operation.h"

namespace rovane::assets {

class SceneAssetRequest;
class ManifestRequest;

// What a scene load hands to the engine: the scene's name (file name without
// extension), its path and its object-tree document.
struct SceneLoad {
    std::string name;
    std::string path;
    const nlohmann::json* document = nullptr;
    bool additive = false;
};

class AssetLoader {
  public:
    AssetLoader();
    ~AssetLoader();
    AssetLoader(const AssetLoader&) = delete;
    AssetLoader& operator=(const AssetLoader&) = delete;

    // Settings.
    std::string updatePath;  // the save folder, with its trailing separator
    std::string basePath;    // the shipped-files folder, with its trailing separator
    bool runtimeMode = true;
    std::string projectRoot = ".";  // development mode: the folder that holds "Assets/"
    BundleSource bundleSource = BundleSource::Files();
    // Builds a loaded scene in the engine; returns the engine's pending load.
    std::function<std::shared_ptr<engine::AsyncOperation>(const SceneLoad&)> sceneActivator;

    // Clears, logs the settings and returns the manifest request (one
    // reference for the caller).
    std::shared_ptr<AssetRequest> Initialize();
    void AddSearchPath(const std::string& path);
    // Null (with "invalid path" in the error log) for an empty path.
    std::shared_ptr<AssetRequest> LoadAsset(const std::string& path, const std::string& type);
    std::shared_ptr<AssetRequest> LoadAssetAsync(const std::string& path, const std::string& type);
    std::shared_ptr<AssetRequest> LoadSceneAsync(const std::string& path, bool additive);
    // Releases the running scene, unloads what is unreferenced and empties the
    // search paths, the active variants and both manifest maps.
    void Clear();
    // Advances asynchronous loads and unloads unreferenced requests and bundles.
    void Update();

    // Reads a manifest into the maps (the manifest request calls it).
    void OnLoadManifest(const Manifest& manifest);

    // A live reload during development: the asset of the project path `path`
    // ("Assets/HotUpdateResources/TextAsset/Greeting.txt") is read from the
    // file `file` from its next load on, whatever the bundles hold; a loaded
    // copy is not handed out again (it goes once nobody holds it).
    void ReloadFromFile(const std::string& path, const std::string& file);

    // True when `path` names a loadable asset: mapped by the manifest, or in
    // development mode a file of the project.
    bool IsMapped(const std::string& path) const;

    // Used by the requests.
    std::shared_ptr<BundleRequest> LoadBundle(const std::string& name, bool async);
    std::string BundlePath(const std::string& name) const;
    std::string ProjectFile(const std::string& path) const;

    // Inspection (tests, diagnostics).
    const std::vector<std::string>& searchPaths() const { return _searchPaths; }
    const std::vector<std::string>& activeVariants() const { return _activeVariants; }
    const std::map<std::string, std::string>& assetToBundle() const { return _assetToBundle; }
    std::vector<std::string> GetDependencies(const std::string& bundle) const;
    const std::map<std::string, std::shared_ptr<AssetRequest>>& loadedAssets() const { return _assets; }
    const std::map<std::string, std::shared_ptr<BundleRequest>>& loadedBundles() const { return _bundles; }
    const std::shared_ptr<AssetRequest>& runningScene() const { return _runningScene; }
    const std::vector<std::shared_ptr<AssetRequest>>& scenes() const { return _scenes; }

  private:
    // The mapped path for `path` (directly, or below a search path), or the
    // path as given with `mapped` false.
    std::string GetExistPath(const std::string& path, bool& mapped) const;
    std::string BundleOf(const std::string& path) const;
    std::string ResolveVariant(const std::string& bundle) const;
    std::shared_ptr<BundleRequest> LoadBundle(const std::string& name, bool async,
                                              std::vector<std::string>& chain);
    std::shared_ptr<AssetRequest> Load(const std::string& path, const std::string& type, bool async);
    void Track(const std::shared_ptr<AssetRequest>& request);
    void UnloadUnused();

    std::vector<std::string> _searchPaths;
    std::vector<std::string> _activeVariants;
    std::map<std::string, std::string> _assetToBundle;
    std::map<std::string, std::vector<std::string>> _bundleToDependencies;
    std::map<std::string, std::shared_ptr<AssetRequest>> _assets;
    std::map<std::string, std::shared_ptr<BundleRequest>> _bundles;
    std::vector<std::shared_ptr<AssetRequest>> _loading;
    std::shared_ptr<AssetRequest> _runningScene;
    std::vector<std::shared_ptr<AssetRequest>> _scenes;
    std::map<std::string, std::string> _reloadedFiles;     // asset path -> file
    std::vector<std::shared_ptr<AssetRequest>> _replaced;  // stale copies still held
};

}  // namespace rovane::assets
