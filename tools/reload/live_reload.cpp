#include "tools/reload/live_reload.h"

#include <filesystem>
#include <stdexcept>

#include "assets/assets.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "script/hotfix/script_reload.h"
#include "script/runtime/runtime.h"
#include "tools/build/project_template.h"
#include "tools/reload/inotify_watcher.h"

namespace rovane::tools {

namespace fs = std::filesystem;

namespace {

constexpr const char* ASSETS_FOLDER = "Assets";
constexpr const char* WATCH_FOLDER = "watch";

// Editors' swap and backup files, and what the content build leaves out.
bool Ignored(const fs::path& relative) {
    for (const auto& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name.front() == '.' || name.back() == '~') return true;
    }
    return false;
}

bool IsTextAsset(const fs::path& relative) {
    const std::string extension = relative.extension().string();
    return extension != ".scene" && extension != ".prefab" && extension != ".asset";
}

bool Below(const fs::path& relative) {
    return !relative.empty() && relative.begin()->string() != "..";
}

}  // namespace

LiveReload::LiveReload(Options options) : _options(std::move(options)) {
    _projectFolder = fs::absolute(_options.project.folder).lexically_normal().string();
    while (_projectFolder.size() > 1 && _projectFolder.back() == '/') _projectFolder.pop_back();
    _scriptsFolder = (fs::path(_projectFolder) / _options.project.scripts).lexically_normal().string();
    while (_scriptsFolder.size() > 1 && _scriptsFolder.back() == '/') _scriptsFolder.pop_back();
    if (!_options.watcher) {
        _options.watcher = std::make_unique<InotifyWatcher>(
            std::vector<std::string>{_scriptsFolder, (fs::path(_projectFolder) / ASSETS_FOLDER).string()});
    }
    _compile.projectFolder = _options.project.folder;
    _compile.scriptsFolder = _options.project.scripts;
    _compile.outputFolder =
        (fs::path(_options.project.folder) / ProjectTemplate::BUILD_FOLDER / WATCH_FOLDER).string();
    _compile.compiler = _options.compiler;
}

LiveReload::~LiveReload() {
    if (_compiling.valid()) _compiling.wait();
}

void LiveReload::Poll(bool gameStarted) {
    const auto now = std::chrono::steady_clock::now();
    for (const std::string& path : _options.watcher->TakeChanges()) {
        const fs::path file = fs::path(path).lexically_normal();
        const fs::path inScripts = file.lexically_relative(_scriptsFolder);
        const fs::path inProject = file.lexically_relative(_projectFolder);
        if (Below(inScripts) && !Ignored(inScripts)) {
            if (file.extension() == ".cs") {
                _pending = true;
                _lastChange = now;
            }
        } else if (Below(inProject) && inProject.begin()->string() == ASSETS_FOLDER && !Ignored(inProject) &&
                   IsTextAsset(inProject) && base::FileExists(file.string())) {
            assets::Assets::Loader().ReloadFromFile(inProject.generic_string(), file.string());
            _options.say(base::Format("watch: {0} changed; its next load reads the new text",
                                      inProject.generic_string()));
        }
    }
    if (_compiling.valid() && _compiling.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        Compiled compiled = _compiling.get();
        Load(compiled);
    }
    if (_pending && gameStarted && !_compiling.valid() && now - _lastChange >= _options.settle) {
        _pending = false;
        // The runtime runs once the game has started.
        _compile.apiAssembly = script::Runtime::Get().ApiAssemblyPath();
        _compiling = std::async(std::launch::async, [compile = _compile] {
            Compiled compiled;
            const auto start = std::chrono::steady_clock::now();
            try {
                compiled.build = ScriptCompiler::Compile(compile);
            } catch (const ScriptCompileError& error) {
                compiled.failure = error.what();
                compiled.diagnostics = error.diagnostics;
            } catch (const std::exception& error) {
                compiled.failure = error.what();
            }
            compiled.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            return compiled;
        });
    }
}

void LiveReload::Load(Compiled& compiled) {
    if (!compiled.build) {
        _options.warn(
            base::Format("watch: {0}; the game keeps running the last good code", compiled.failure));
        for (const std::string& line : compiled.diagnostics) _options.warn(line);
        return;
    }
    // Saved without a change since the code last loaded here.
    if (compiled.build->reused && _reloads > 0) return;
    auto image = base::ReadFile(compiled.build->assembly);
    std::optional<std::string> symbols;
    if (_options.project.symbols) symbols = base::ReadFile(compiled.build->symbols);
    if (!image) {
        _options.warn(base::Format("watch: {0} could not be read; the game keeps running the last good code",
                                   compiled.build->assembly));
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        script::ScriptReload::Outcome outcome = script::ScriptReload::Reload(
            *image, symbols ? std::optional<std::string_view>(*symbols) : std::nullopt);
        ++_reloads;
        const double loaded = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        _options.say(base::Format(
            "watch: reloaded the scripts ({0} {1} replaced; compiled in {2:f2} s, loaded in {3:f2} s)",
            outcome.replaced, outcome.replaced == 1 ? "behaviour" : "behaviours", compiled.seconds, loaded));
        for (const std::string& missing : outcome.missing) {
            _options.warn(base::Format(
                "watch: the scripts no longer have {0}; its behaviours keep their old code", missing));
        }
    } catch (const std::exception& error) {
        _options.warn(base::Format(
            "watch: the new scripts could not be loaded ({0}); the game keeps running the last good code",
            base::ExceptionText(error)));
    }
}

}  // namespace rovane::tools
