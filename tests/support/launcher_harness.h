// Runs the real launcher in an engine for end-to-end tests: an engine on a
// manual clock with a fixed reachability probe (the network seam), the
// engine's web requests, a persistent data folder and a shipped-files folder,
// the launcher's built-in scene, and a frame loop that waits on the network
// between frames (never on a timer), so transfers from a loopback server
// progress while game time moves one frame at a time.
//
// The process-wide state the launcher touches (the asset loader, the version
// bookkeeping, the dialog pools) is reset when a harness starts, so each test
// begins as a fresh app. One harness at a time; owner's thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/net/reachability_probe.h"
#include "engine/net/web_requests.h"
#include "engine/platform/application.h"
#include "launcher/launcher_scene.h"

namespace rovane::launcher {
class Updater;
class Downloader;
class MessageBox;
}  // namespace rovane::launcher

namespace rovane::test_support {

struct LauncherRunOptions {
    std::string baseURL;
    std::string shippedFolder;
    std::string dataFolder;
    engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
    int maxDownloads = 3;
    double frameSeconds = 1.0 / 60.0;
    // The system's clock instead of the manual one, for RunPaced (benchmarks):
    // frames then come at 1 / frameSeconds per second of real time.
    bool realTime = false;
    std::string appVersion = "1.0.0";
};

class LauncherHarness {
  public:
    explicit LauncherHarness(LauncherRunOptions options);
    ~LauncherHarness();
    LauncherHarness(const LauncherHarness&) = delete;
    LauncherHarness& operator=(const LauncherHarness&) = delete;

    // Registers and loads the launcher scene; the controller's first frame
    // (and so its check) comes with the next Frame().
    void Start();
    // One frame: the clock moves by frameSeconds, the frame runs, then the
    // loop waits (up to a few milliseconds) for network activity.
    void Frame();
    // Frames until `done` holds after one; false when it still does not hold
    // after `maxFrames` (a stuck update fails instead of hanging the test).
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 20000);
    void RunFrames(int frames);
    // With realTime: the engine's own paced loop (frames at their rate, the
    // network serviced while it waits between them) until `done` holds after
    // a frame or `maxSeconds` of real time have passed; false on the latter.
    bool RunPaced(const std::function<bool()>& done, double maxSeconds);

    // The launcher's behaviours while the launcher scene lives, else null.
    launcher::Updater* updater() const;
    launcher::Downloader* downloader() const;
    // The first dialog shown, or null.
    std::shared_ptr<launcher::MessageBox> Dialog() const;
    // True once the game scene's root object exists.
    bool GameSceneLoaded() const;
    bool QuitRequested() const;

    engine::Engine& engine() { return *_engine; }
    engine::ManualClock& clock() { return *_clock; }
    engine::FixedReachabilityProbe& reachability() { return *_reachability; }
    engine::WebRequests& requests() { return *_requests; }
    std::string SavePath() const { return _options.dataFolder + "/DLC/"; }
    launcher::LauncherSettings settings;

  private:
    LauncherRunOptions _options;
    std::shared_ptr<engine::ManualClock> _clock = std::make_shared<engine::ManualClock>(1000.0);
    std::shared_ptr<engine::SystemClock> _systemClock;
    std::shared_ptr<engine::FixedReachabilityProbe> _reachability =
        std::make_shared<engine::FixedReachabilityProbe>(
            engine::InternetReachability::ReachableViaLocalAreaNetwork);
    std::unique_ptr<engine::Engine> _engine;
    std::unique_ptr<engine::WebRequests> _requests;
};

}  // namespace rovane::test_support
