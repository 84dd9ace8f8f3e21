/*
 * Translates platform names, works out the default folders from the environment and the
 * executable's place, and keeps the focus, quit and reachability state. The constructor computes
 * both folders once; later changes to the environment have no effect on them.
 */
#include "engine/platform/application.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "base/utf8.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"

namespace rovane::engine {

namespace {

// Serves both directions of the lookup, so a new platform needs a single entry here; without one
// it prints as "Unknown" and can't be parsed.
constexpr std::pair<RuntimePlatform, std::string_view> PLATFORM_NAMES[] = {
    {RuntimePlatform::OSXEditor, "OSXEditor"},         {RuntimePlatform::OSXPlayer, "OSXPlayer"},
    {RuntimePlatform::WindowsPlayer, "WindowsPlayer"}, {RuntimePlatform::WindowsEditor, "WindowsEditor"},
    {RuntimePlatform::IPhonePlayer, "IPhonePlayer"},   {RuntimePlatform::Android, "Android"},
    {RuntimePlatform::LinuxPlayer, "LinuxPlayer"},     {RuntimePlatform::LinuxEditor, "LinuxEditor"},
    {RuntimePlatform::WebGLPlayer, "WebGLPlayer"},
};

}  // namespace

std::string_view PlatformName(RuntimePlatform platform) {
    for (const auto& [value, name] : PLATFORM_NAMES) {
        if (value == platform) return name;
    }
    return "Unknown";
}

std::optional<RuntimePlatform> ParsePlatform(std::string_view name) {
    for (const auto& [value, known] : PLATFORM_NAMES) {
        if (base::EqualsIgnoreCase(known, name)) return value;
    }
    return std::nullopt;
}

RuntimePlatform HostPlatform() {
#if defined(__APPLE__)
    return RuntimePlatform::OSXPlayer;
#elif defined(_WIN32)
    return RuntimePlatform::WindowsPlayer;
#else
    return RuntimePlatform::LinuxPlayer;
#endif
}

Application::Application(Engine& engine)
    : persistentDataPath(DefaultPersistentDataPath()),
      streamingAssetsPath(DefaultStreamingAssetsPath()),
      _engine(engine),
      _probe(std::make_shared<SystemReachabilityProbe>()) {}

std::string Application::DefaultPersistentDataPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Only an absolute path is accepted; an unset, empty or relative value falls through to HOME,
    // and without that to the temporary folder.
    if (dataHome != nullptr && *dataHome == '/') return std::string(dataHome) + "/rovane";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::string(home) + "/.local/share/rovane";
    return (std::filesystem::temp_directory_path() / "rovane").string();
}

std::string Application::DefaultStreamingAssetsPath() {
    std::error_code error;
    // The link exists on Linux. Elsewhere the error code is set instead of an exception thrown,
    // and the relative "shipped" is resolved against the working directory.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "shipped";
    return (executable.parent_path() / "shipped").string();
}

InternetReachability Application::internetReachability() const {
    // The probe is copied under the lock and asked outside it, so a slow probe doesn't block
    // SetReachabilityProbe(), and one replaced meanwhile lives until its answer is in.
    std::shared_ptr<ReachabilityProbe> probe;
    {
        std::lock_guard lock(_probeMutex);
        probe = _probe;
    }
    return probe ? probe->Probe() : InternetReachability::NotReachable;
}

void Application::SetReachabilityProbe(std::shared_ptr<ReachabilityProbe> probe) {
    std::lock_guard lock(_probeMutex);
    _probe = std::move(probe);
}

void Application::SetFocus(bool hasFocus) {
    if (_focused == hasFocus) return;
    // Stored before the broadcast, so handlers that read isFocused() see the new state.
    _focused = hasFocus;
    _engine.Broadcast([hasFocus](Behaviour& behaviour) { behaviour.OnApplicationFocus(hasFocus); });
}

void Application::Quit() {
    // Only sets a flag, so the code that called it carries on normally.
    _quitRequested = true;
}

Application& Application::Current() {
    Engine* engine = Engine::Current();
    if (engine == nullptr) throw std::logic_error("the application needs a running engine");
    return engine->application();
}

}  // namespace rovane::engine
