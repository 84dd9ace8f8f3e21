// The game's asset loader: one process-wide AssetLoader (the resource
// framework's loader is process-wide, as the launcher and the scripts reach
// it without holding it) and the operations the rest of the system calls.
// Initialize creates the scene object "Assets", kept across scene loads, whose
// behaviour (AssetsBehaviour) runs the loader's per-frame update, fills the
// shipped and save folders from the application when they are empty, makes
// scene loads build their scenes in the engine's scene manager and registers
// a scene source there so that scenes can also be loaded by path through the
// scene manager. The engine's sprite source is this loader (sprites that
// scenes and prefabs name are loaded through it). Settings are the loader's fields (Loader().updatePath,
// ...). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "assets/asset_loader.h"

namespace rovane::assets {

class Assets {
  public:
    static AssetLoader& Loader();

    static std::shared_ptr<AssetRequest> Initialize();
    static void AddSearchPath(const std::string& path) { Loader().AddSearchPath(path); }
    static std::shared_ptr<AssetRequest> LoadAsset(const std::string& path, const std::string& type) {
        return Loader().LoadAsset(path, type);
    }
    static std::shared_ptr<AssetRequest> LoadAssetAsync(const std::string& path, const std::string& type) {
        return Loader().LoadAssetAsync(path, type);
    }
    static std::shared_ptr<AssetRequest> LoadSceneAsync(const std::string& path, bool additive) {
        return Loader().LoadSceneAsync(path, additive);
    }
    static void Clear() { Loader().Clear(); }

    // Replaces the process-wide loader with a fresh one (tests, engine restarts).
    static void Reset();

    // The engine's scene manager building `load` (the default scene activator).
    static std::shared_ptr<engine::AsyncOperation> BuildInEngine(const SceneLoad& load);
};

}  // namespace rovane::assets
