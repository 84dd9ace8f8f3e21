/*
 * Gives the program one process-wide asset loader and ties it to the running engine. Initialize
 * creates the scene object whose behaviour forwards each frame to the loader, fills unset folders,
 * and connects loader and scene manager both ways: scenes can be asked for by path, and loaded
 * scene documents are built by the engine. The hooks look the loader up when they run instead of
 * holding it, so they reach the new instance after a Reset.
 */
#include "assets/assets.h"

#include "assets/assets_behaviour.h"
#include "assets/loader_log.h"
#include "assets/scene_asset_request.h"
#include "base/format.h"
#include "engine/assets/json_asset.h"
#include "engine/core/engine.h"
#include "engine/platform/application.h"
#include "engine/rendering/sprite.h"
#include "engine/scene/scene_format.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"

namespace rovane::assets {
namespace {

std::unique_ptr<AssetLoader>& Instance() {
    static std::unique_ptr<AssetLoader> instance = std::make_unique<AssetLoader>();
    return instance;
}

// "/data" becomes "/data/" and "/data/" stays as it is. An empty folder stays empty, so it still
// counts as unset and does not turn into the root "/".
std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Lets the scene manager load a scene by its asset path: the scene is read
// through the loader at once and its bundle reference dropped afterwards.
std::optional<engine::SceneBuilder> SceneFromLoader(const std::string& nameOrPath) {
    AssetLoader& loader = Assets::Loader();
    // An unmapped path yields no builder, so this source offers only scenes that the loader knows.
    if (nameOrPath.empty() || !loader.IsMapped(nameOrPath)) return std::nullopt;
    return engine::SceneBuilder([nameOrPath](engine::Scene&) {
        auto request = Assets::Loader().LoadAsset(nameOrPath, std::string(engine::AssetTypes::SCENE));
        auto scene = std::dynamic_pointer_cast<engine::JsonAsset>(request ? request->asset : nullptr);
        // The document is copied because Release below may let the scene asset go. Releasing
        // before the throw also keeps a failed load from holding its reference.
        nlohmann::json document = scene ? scene->document() : nlohmann::json();
        if (request) request->Release();
        if (!scene) throw std::runtime_error(base::Format("{0} is not a loadable scene.", nameOrPath));
        engine::SceneFormat::Read(document);
    });
}

}  // namespace

AssetLoader& Assets::Loader() {
    // Sprites named by scenes and prefabs come from the process's loader;
    // the request keeps its reference, so a sprite stays loaded while drawn.
    static const bool spriteSource = [] {
        engine::Sprite::SetSource([](const std::string& path) -> std::shared_ptr<engine::Sprite> {
            std::shared_ptr<AssetRequest> request =
                Assets::LoadAsset(path, std::string(engine::AssetTypes::SPRITE));
            return request != nullptr ? std::dynamic_pointer_cast<engine::Sprite>(request->asset) : nullptr;
        });
        return true;
    }();
    (void)spriteSource;
    return *Instance();
}

// Destroys the old loader, so references obtained from Loader() before this call dangle. The new
// one starts with its own default settings; Initialize has to run again to fill the folders and
// the activator.
void Assets::Reset() {
    Instance() = std::make_unique<AssetLoader>();
}

std::shared_ptr<engine::AsyncOperation> Assets::BuildInEngine(const SceneLoad& load) {
    engine::Engine* current = engine::Engine::Current();
    // When a scene request calls this through the loader's activator, SceneAssetRequest::Activate
    // catches the exception and turns it into the request's error.
    if (!current) throw std::logic_error("no engine is running");
    // The builder runs in a later frame, after the scene asset may be gone.
    nlohmann::json document = *load.document;
    return current->sceneManager().LoadSceneAsync(
        load.name, [document = std::move(document)](engine::Scene&) { engine::SceneFormat::Read(document); },
        load.additive ? engine::LoadSceneMode::Additive : engine::LoadSceneMode::Single);
}

std::shared_ptr<AssetRequest> Assets::Initialize() {
    AssetLoader& loader = Loader();
    if (engine::Engine* current = engine::Engine::Current()) {
        // The object survives scene loads, so its presence means an earlier call did this setup.
        // The check keeps a repeated Initialize from adding a second updater or registering the
        // scene source twice.
        if (!engine::FindObjectOfType<AssetsBehaviour>(true)) {
            engine::SceneObject* object = engine::SceneObject::Create("Assets");
            object->AddComponent<AssetsBehaviour>();
            object->DontDestroyOnLoad();
            current->sceneManager().AddSceneSource(SceneFromLoader);
        }
        // Only empty folders are filled, so values set before Initialize win.
        if (loader.basePath.empty())
            loader.basePath = WithSeparator(current->application().streamingAssetsPath);
        if (loader.updatePath.empty())
            loader.updatePath = WithSeparator(current->application().persistentDataPath);
    }
    if (!loader.sceneActivator) loader.sceneActivator = BuildInEngine;
    // Comes last because the manifest request it returns may need the folders to open its bundle.
    return loader.Initialize();
}

void AssetsBehaviour::Update() {
    Assets::Loader().Update();
}

}  // namespace rovane::assets
