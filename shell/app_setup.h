// The app's start-up wiring in one place, shared by the `rovane` command line
// and the tests that run the whole app: the stored types of every layer
// (so that the launcher scene, the game scenes and the message box template
// can be read), the engine with its application settings (persistent data
// and shipped-files folders, platform), the web request system the engine
// services each frame, the asset loader's bundle source (the launcher's
// loose-file / data-file / path lookup), the script runtime's execution mode,
// and the launcher built-in scene with the settings a caller overrides.
//
// An AppSetup owns its engine, which owns the web requests (they outlive the
// engine's objects, which may still hold transfers). One AppSetup at a time, as one
// engine at a time; the script runtime's mode is fixed by the first
// AppSetup of the process. Main thread only (the thread that makes it).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/net/reachability_probe.h"
#include "engine/net/web_requests.h"
#include "script/runtime/execution_mode.h"

namespace rovane::shell {

struct AppOptions {
    // Empty: the Application's defaults.
    std::string persistentDataPath;
    std::string streamingAssetsPath;
    // A platform member name ("Android", "LinuxPlayer", ...); empty: as detected.
    std::string platform;
    // Override the launcher scene's settings when set.
    std::optional<std::string> baseURL;
    std::optional<bool> development;
    // The start-up's assembly key text and symbol switch (never logged);
    // unset: the scene's (an empty key falls back to ROVANE_HOTFIX_KEY).
    std::optional<std::string> key;
    std::optional<bool> usePdb;
    // The trusted public key (PEM text), the return to the last content that
    // started, and the bandwidth cap (bytes per second) of the launcher scene.
    std::optional<std::string> trustedKey;
    std::optional<bool> recovery;
    std::optional<int64_t> maxBytesPerSecond;
    script::ExecutionMode scriptMode = script::ExecutionMode::Interpreter;
    // Set ("127.0.0.1:PORT"): the script debugger listens there; with
    // `debugWait` the game waits before its entry until one attaches.
    std::string debuggerAddress;
    bool debugWait = false;
    // Seams for tests; null: the system's.
    std::shared_ptr<engine::Clock> clock;
    std::shared_ptr<engine::ReachabilityProbe> reachability;
};

class AppSetup {
  public:
    // Registers the stored types of every layer and the built-in documents
    // (message box template). Idempotent; any thread.
    static void RegisterTypes();

    // Throws std::invalid_argument for an unknown platform name.
    explicit AppSetup(AppOptions options);
    ~AppSetup();
    AppSetup(const AppSetup&) = delete;
    AppSetup& operator=(const AppSetup&) = delete;

    engine::Engine& engine() { return *_engine; }
    // Owned by the engine (it outlives every object, which may hold transfers).
    engine::WebRequests& webRequests() { return *_webRequests; }
    const AppOptions& options() const { return _options; }

    // Registers the launcher built-in scene with the overridden settings and
    // loads it at once (its behaviours wake; their first frame is the next).
    void LoadLauncherScene();

  private:
    AppOptions _options;
    std::unique_ptr<engine::Engine> _engine;
    engine::WebRequests* _webRequests = nullptr;
};

}  // namespace rovane::shell
