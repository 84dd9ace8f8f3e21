// The launcher scene, built into the app: one object with the update
// controller and its companions (Updater, Downloader, NetworkMonitor), the
// update screen with its labels, progress bar and start button, and the
// hot-fix start-up (Init), each with its stored settings. The scene is an
// object-tree document registered in the engine's built-in resources under
// NAME and loadable by name or by build index BUILD_INDEX.
//
// Settings come from the caller (the command line, tests); the AES key in
// particular is never part of the program: left empty, Init reads it from its
// own setting source when it loads. RegisterTypes() is process-wide and
// idempotent; Register() needs the engine that will load the scene. Main
// thread only.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class Engine;
}

namespace Rovane::Core {

struct LauncherSettings {
    // Updater.
    std::string baseURL;
    std::string gameScene;
    bool enableVFS = true;
    bool development = false;
    // Downloader.
    int maxDownloads = 3;
    float sampleTime = 0.5f;
    // NetworkMonitor.
    float monitorSampleTime = 0.5f;
    // Init.
    std::string key;
    bool usePdb = false;
};

class LauncherScene {
  public:
    static constexpr const char* NAME = "Launcher";
    static constexpr int BUILD_INDEX = 0;

    // The settings as the components are constructed.
    static LauncherSettings Defaults();
    // Registers the stored fields of the launcher's component types.
    static void RegisterTypes();
    // The scene's object-tree document with these settings.
    static nlohmann::json Document(const LauncherSettings& settings);
    // Registers the types, the document as a built-in resource and the scene
    // with `engine`'s scene manager (replacing an earlier registration).
    static void Register(engine::Engine& engine, const LauncherSettings& settings);
};

}  // namespace Rovane::Core
