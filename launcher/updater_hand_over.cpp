#include "assets/assets.h"
#include "base/log.h"
#include "engine/core/engine.h"
#include "launcher/content_recovery.h"
#include "launcher/game_hand_over.h"
#include "launcher/message_box.h"
#include "launcher/updater.h"

namespace rovane::launcher {

namespace {

using base::Debug;

constexpr const char* SEARCH_PATHS[] = {
    "Assets/HotUpdateResources/Controller",
    "Assets/HotUpdateResources/Dll",
    "Assets/HotUpdateResources/Material",
    "Assets/HotUpdateResources/Other",
    "Assets/HotUpdateResources/Prefab",
    "Assets/HotUpdateResources/Scene",
    "Assets/HotUpdateResources/ScriptableObject",
    "Assets/HotUpdateResources/TextAsset",
    "Assets/HotUpdateResources/UI",
};

// While the launcher waits on loads that go on in frames of their own (the
// asset loader's, the scene's), at most this many frames in a row come at
// once; later ones are paced again.
constexpr int EAGER_FRAMES = 16;

// The launcher's next step needs nothing but the next frame: it comes at once
// instead of at its deadline.
void NextFrameNow() {
    if (auto* engine = engine::Engine::Current()) engine->RequestFrame();
}

}  // namespace

engine::Routine Updater::LoadGameScene() {
    OnMessage("Initializing");
    auto& loader = assets::Assets::Loader();
    loader.runtimeMode = !development;
    auto initialize = assets::Assets::Initialize();
    for (int eager = 0; !initialize->IsDone(); ++eager) {
        if (eager < EAGER_FRAMES) NextFrameNow();
        co_yield engine::NextFrame{};
    }
    if (initialize->error.empty()) {
        for (const char* path : SEARCH_PATHS) assets::Assets::AddSearchPath(path);
        initialize->Release();
        initialize.reset();
        OnProgress(0.0f);
        OnMessage("Loading the game scene");
        auto scene = assets::Assets::LoadSceneAsync(gameScene, false);
        if (!scene) {
            if (_recovery) {
                GameHandOver::BackToPrevious(*_recovery, _launcherScene,
                                             "the game scene " + gameScene + " is missing");
            }
            co_return;
        }
        // The handler runs after this controller is gone with its scene.
        scene->AddCompleted([recovery = _recovery, launcherScene = _launcherScene](engine::AsyncOperation&) {
            GameHandOver::StartLoadedGame(recovery, launcherScene);
            // The game's first frame follows the hand-over at once.
            NextFrameNow();
        });
        for (int eager = 0; !scene->IsDone(); ++eager) {
            OnProgress(scene->Progress());
            if (eager < EAGER_FRAMES) NextFrameNow();
            co_yield engine::NextFrame{};
        }
        co_return;
    }
    const std::string error = initialize->error;
    initialize->Release();
    initialize.reset();
    // The content may not have opened because the data file is damaged:
    // what is damaged is fetched again and the load starts over.
    if (RepairAtStart()) {
        Debug::LogWarning("The asset loader could not start (" + error + "); the data file is repaired");
        co_return;
    }
    if (_recovery && _recovery->HasPrevious()) {
        GameHandOver::BackToPrevious(*_recovery, _launcherScene,
                                     "the asset loader could not start: " + error);
        co_return;
    }
    auto box = MessageBox::Show("Notice", "Initialization exception：" + error, "Confirm", "Cancel");
    co_yield box;
    Quit();
}

}  // namespace rovane::launcher
