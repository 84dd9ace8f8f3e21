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

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace rovane::engine {
class Engine;
}

namespace rovane::launcher {

struct LauncherSettings {
    // The download window the launcher scene stores for the deployment: a
    // phone's link is slow per connection, and the update's many small files
    // go faster with more of them in flight (bench/download_bench.cpp).
    static constexpr int MAX_DOWNLOADS = 8;

    // Updater.
    std::string baseURL;
    std::string gameScene;
    bool enableVFS = true;
    bool development = false;
    // The PEM text of the public key that publications must be signed with;
    // empty: unsigned publications, as always.
    std::string trustedKey;
    // Keep the previous content until the new one has started, and go back to it.
    bool recovery = false;
    // Downloader (whose own default window stays 3).
    int maxDownloads = MAX_DOWNLOADS;
    float sampleTime = 0.5f;
    // Seconds without data after which a transfer counts as stalled.
    float stallTime = 15.0f;
    // A transfer slower than this over `slowTime` seconds counts as stalled
    // (unless maxBytesPerSecond is what holds it down); 0: no floor.
    float minBytesPerSecond = 4096.0f;
    float slowTime = 30.0f;
    // Bytes per second all transfers receive together; 0: no limit.
    int64_t maxBytesPerSecond = 0;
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

    // The deployment's settings: the components' constructed values, except
    // the download window (MAX_DOWNLOADS).
    static LauncherSettings Defaults();
    // Registers the stored fields of the launcher's component types.
    static void RegisterTypes();
    // The scene's object-tree document with these settings.
    static nlohmann::json Document(const LauncherSettings& settings);
    // Registers the types, the document as a built-in resource and the scene
    // with `engine`'s scene manager (replacing an earlier registration).
    static void Register(engine::Engine& engine, const LauncherSettings& settings);
};

}  // namespace rovane::launcher
