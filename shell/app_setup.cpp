/*
 * Puts together the state one app run needs, in a fixed order: the platform name is checked, the
 * types are registered, the script runtime is configured, and then come the engine, its web
 * requests and a fresh asset loader. Registration and the script settings belong to the process,
 * while the engine and the loader are replaced with each setup. The launcher scene waits for a
 * separate call, so a caller can reach the finished engine first.
 */
#include "shell/app_setup.h"

#include <mutex>
#include <stdexcept>

#include "assets/assets.h"
#include "base/format.h"
#include "engine/core/engine_types.h"
#include "engine/ui/ui_types.h"
#include "launcher/background_adapter.h"
#include "launcher/bundle_source.h"
#include "launcher/launcher_scene.h"
#include "launcher/message_box.h"
#include "launcher/scroll_content.h"
#include "launcher/update_screen.h"
#include "script/binding/class_bind.h"
#include "script/hotfix/init.h"
#include "script/hotfix/register_android_helper.h"
#include "script/runtime/runtime.h"
#include "services/game_stats.h"
#include "services/localization/localized_text.h"
#include "services/loom.h"

namespace rovane::shell {

namespace {

// Settings are given only before the runtime starts. Once it runs, an equal mode is accepted and a
// different one throws; the debugger options of a later setup are then not applied.
void ConfigureScriptRuntime(const AppOptions& options) {
    const script::ExecutionMode mode = options.scriptMode;
    if (script::Runtime::IsStarted()) {
        if (script::Runtime::Get().Settings().mode != mode) {
            throw std::logic_error(base::Format("the script runtime already runs with the {0}",
                                                script::ModeName(script::Runtime::Get().Settings().mode)));
        }
        return;
    }
    script::RuntimeSettings settings;
    settings.mode = mode;
    settings.debuggerAddress = options.debuggerAddress;
    settings.debugWait = options.debugWait;
    script::Runtime::Configure(settings);
}

}  // namespace

void AppSetup::RegisterTypes() {
    static std::once_flag once;
    // Callers that arrive during the first run wait until it has finished, and a registration that
    // throws leaves the flag unset, so the next call tries again.
    std::call_once(once, [] {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        services::Loom::RegisterType();
        services::GameStats::RegisterType();
        services::LocalizedText::RegisterType();
        script::Init::RegisterType();
        script::ClassBind::RegisterType();
        script::RegisterAndroidHelper::RegisterType();
        launcher::MessageBox::RegisterTemplate();
        launcher::UpdateScreen::RegisterType();
        launcher::ScrollContent::RegisterType();
        launcher::BackgroundAdapter::RegisterType();
        launcher::LauncherScene::RegisterTypes();
    });
}

AppSetup::AppSetup(AppOptions options) : _options(std::move(options)) {
    // Parsed before anything process-wide is touched, so a bad name throws with no type registered
    // and no runtime configured.
    std::optional<engine::RuntimePlatform> platform;
    if (!_options.platform.empty()) {
        platform = engine::ParsePlatform(_options.platform);
        if (!platform) throw std::invalid_argument(base::Format("unknown platform '{0}'", _options.platform));
    }
    RegisterTypes();
    ConfigureScriptRuntime(_options);

    engine::EngineOptions engineOptions;
    engineOptions.clock = _options.clock;
    engineOptions.reachability = _options.reachability;
    engineOptions.persistentDataPath = _options.persistentDataPath;
    engineOptions.streamingAssetsPath = _options.streamingAssetsPath;
    _engine = std::make_unique<engine::Engine>(std::move(engineOptions));
    if (platform) _engine->application().platform = *platform;
    // The cast relies on AdoptIoSource returning the object it was just given. The engine owns it,
    // and this pointer only borrows it.
    _webRequests =
        &static_cast<engine::WebRequests&>(_engine->AdoptIoSource(std::make_unique<engine::WebRequests>()));

    // A fresh process-wide loader for this engine, opening bundles the launcher's way.
    assets::Assets::Reset();
    launcher::InstallVersionsBundleSource();
}

AppSetup::~AppSetup() {
    launcher::MessageBox::Dispose();
    // Reset by hand because members are destroyed only after this body, which would put the
    // loader's reset before the end of the engine's objects.
    _engine.reset();
    assets::Assets::Reset();
}

void AppSetup::LoadLauncherScene() {
    launcher::LauncherSettings settings = launcher::LauncherScene::Defaults();
    // An option counts as soon as it is set, even to false or an empty string; an unset one keeps
    // the scene's default.
    if (_options.baseURL) settings.baseURL = *_options.baseURL;
    if (_options.development) settings.development = *_options.development;
    if (_options.key) settings.key = *_options.key;
    if (_options.usePdb) settings.usePdb = *_options.usePdb;
    if (_options.trustedKey) settings.trustedKey = *_options.trustedKey;
    if (_options.recovery) settings.recovery = *_options.recovery;
    if (_options.maxBytesPerSecond) settings.maxBytesPerSecond = *_options.maxBytesPerSecond;
    // Registered first, since the load below finds the scene by its name.
    launcher::LauncherScene::Register(*_engine, settings);
    _engine->sceneManager().LoadScene(launcher::LauncherScene::NAME);
}

}  // namespace rovane::shell
