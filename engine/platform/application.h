// The application services of the engine: the persistent data folder and the
// shipped-files folder (settings with defaults), the platform (detected,
// overridable), the app version, internet reachability (through a probe),
// focus changes (broadcast to behaviours as OnApplicationFocus), the screen
// orientation setting and quit (makes Engine::Run return). Owned by the
// Engine; main thread only, except internetReachability().
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/reachability_probe.h"

namespace rovane::engine {

class Engine;

enum class RuntimePlatform {
    OSXEditor,
    OSXPlayer,
    WindowsPlayer,
    WindowsEditor,
    IPhonePlayer,
    Android,
    LinuxPlayer,
    LinuxEditor,
    WebGLPlayer
};

// "Android", "LinuxPlayer", ...: the member names.
std::string_view PlatformName(RuntimePlatform platform);
// The platform of a member name (case-insensitive); absent when unknown.
std::optional<RuntimePlatform> ParsePlatform(std::string_view name);
// The player platform of the machine this program runs on (LinuxPlayer on
// Linux): the default of the application and of the command line's tools.
RuntimePlatform HostPlatform();

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Application {
  public:
    explicit Application(Engine& engine);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Defaults: $XDG_DATA_HOME/rovane, else $HOME/.local/share/rovane.
    std::string persistentDataPath;
    // Default: the folder "shipped" beside the running executable.
    std::string streamingAssetsPath;
    RuntimePlatform platform = HostPlatform();
    std::string version = "1.0.0";
    ScreenOrientation screenOrientation = ScreenOrientation::Portrait;

    static std::string DefaultPersistentDataPath();
    static std::string DefaultStreamingAssetsPath();

    // Asks the probe now. Any thread.
    InternetReachability internetReachability() const;
    void SetReachabilityProbe(std::shared_ptr<ReachabilityProbe> probe);

    bool isPlaying() const { return true; }
    bool isFocused() const { return _focused; }
    // Broadcasts OnApplicationFocus(hasFocus) to the enabled behaviours of
    // active objects, when the focus actually changes.
    void SetFocus(bool hasFocus);

    // Asks the engine to quit: Run()/RunFor() return after the current frame.
    void Quit();
    bool isQuitRequested() const { return _quitRequested; }
    // Forget a quit request (an engine that runs again).
    void ClearQuitRequest() { _quitRequested = false; }

    // The current engine's application. Throws std::logic_error without an engine.
    static Application& Current();

  private:
    Engine& _engine;
    mutable std::mutex _probeMutex;
    std::shared_ptr<ReachabilityProbe> _probe;
    bool _focused = true;
    bool _quitRequested = false;
};

}  // namespace rovane::engine
