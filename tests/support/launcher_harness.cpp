/*
 * Builds an engine around the launcher scene and drives it frame by frame from the test. The
 * constructor only fills settings, which a test may change until Start hands them to the scene.
 * Start clears the process-wide state before it creates the engine, and the Run methods then
 * advance it until a condition holds.
 */
#include "tests/support/launcher_harness.h"

#include <chrono>

#include "assets/assets.h"
#include "engine/scene/scene_object.h"
#include "launcher/downloader.h"
#include "launcher/message_box.h"
#include "launcher/updater.h"
#include "launcher/versions.h"
#include "tests/support/published_content.h"

namespace rovane::test_support {

LauncherHarness::LauncherHarness(LauncherRunOptions options) : _options(std::move(options)) {
    settings = launcher::LauncherScene::Defaults();
    settings.baseURL = _options.baseURL;
    settings.gameScene = PublishedContent::GAME_SCENE;
    settings.maxDownloads = _options.maxDownloads;
}

LauncherHarness::~LauncherHarness() {
    launcher::MessageBox::Dispose();
    // The engine was given a plain pointer to _requests as an I/O source, so it goes first.
    _engine.reset();
    if (_requests) _requests.reset();
    assets::Assets::Reset();
}

void LauncherHarness::Start() {
    launcher::MessageBox::Dispose();
    launcher::Versions::Reset();
    assets::Assets::Reset();
    engine::EngineOptions options;
    if (_options.realTime) _systemClock = std::make_shared<engine::SystemClock>();
    options.clock = _options.realTime ? std::shared_ptr<engine::Clock>(_systemClock) : _clock;
    options.persistentDataPath = _options.dataFolder;
    options.streamingAssetsPath = _options.shippedFolder;
    options.reachability = _reachability;
    options.poolThreads = 2;
    _engine = std::make_unique<engine::Engine>(std::move(options));
    _engine->application().platform = _options.platform;
    // The half rounds to the nearest whole rate, as the cast cuts off: 1/60 gives 60 even if the
    // division lands just below it, and 0.03 gives 33.
    _engine->targetFrameRate = static_cast<int>(1.0 / _options.frameSeconds + 0.5);
    _engine->application().version = _options.appVersion;
    _requests = std::make_unique<engine::WebRequests>();
    _engine->AddIoSource(_requests.get());
    launcher::LauncherScene::Register(*_engine, settings);
    _engine->sceneManager().LoadScene(launcher::LauncherScene::NAME);
}

void LauncherHarness::Frame() {
    // The clock moves first, so the frame already sees the new time. With realTime the engine runs
    // on the other clock and this has no effect on it.
    _clock->Advance(_options.frameSeconds);
    _engine->RunFrame();
    if (_requests->activeCount() > 0) _requests->Wait(std::chrono::milliseconds(5));
}

bool LauncherHarness::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        // The condition is tested only after a frame, so at least one runs even if it already
        // holds. 20000 frames of 1/60 second are about 333 seconds of game time.
        Frame();
        if (done()) return true;
    }
    return false;
}

bool LauncherHarness::RunPaced(const std::function<bool()>& done, double maxSeconds) {
    const double end = _engine->clock().Now() + maxSeconds;
    bool held = false;
    _engine->Run([&] {
        // Tested before the time limit, so a condition met in the last frame still counts as
        // success.
        held = done();
        return held || _engine->clock().Now() >= end;
    });
    return held;
}

void LauncherHarness::RunFrames(int frames) {
    for (int frame = 0; frame < frames; ++frame) Frame();
}

launcher::Updater* LauncherHarness::updater() const {
    return engine::FindObjectOfType<launcher::Updater>();
}

launcher::Downloader* LauncherHarness::downloader() const {
    return engine::FindObjectOfType<launcher::Downloader>();
}

std::shared_ptr<launcher::MessageBox> LauncherHarness::Dialog() const {
    auto shown = launcher::MessageBox::Showed();
    return shown.empty() ? nullptr : shown.front();
}

bool LauncherHarness::GameSceneLoaded() const {
    return engine::SceneObject::Find(PublishedContent::GAME_ROOT) != nullptr;
}

bool LauncherHarness::QuitRequested() const {
    return _engine->application().isQuitRequested();
}

}  // namespace rovane::test_support
