#include "script/runtime/runtime.h"

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "script/runtime/debugger_agent.h"
#include "script/runtime/detail/unhandled_exception_hook.h"
#include "script/runtime/script_heartbeat.h"
#include "script/runtime/stack_overflow_report.h"

#ifndef ROVANE_MANAGED_BUILD_DIR
#define ROVANE_MANAGED_BUILD_DIR ""
#endif

namespace rovane::script {
namespace {

constexpr const char* API_ASSEMBLY = "Rovane.Engine.dll";

std::mutex startMutex;
RuntimeSettings pendingSettings;
std::unique_ptr<Runtime> instance;
std::atomic<bool> started{false};
std::atomic<bool> ended{false};

bool HasApi(const std::string& folder) {
    return !folder.empty() && base::FileExists(folder + "/" + API_ASSEMBLY);
}

std::string FindManagedFolder(const std::string& configured) {
    if (!configured.empty()) return configured;
    if (const char* fromEnvironment = std::getenv("ROVANE_MANAGED_DIR");
        fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        auto folder = executable.parent_path();
        for (auto candidate : {folder / "managed", folder.parent_path() / "managed"}) {
            if (HasApi(candidate.string())) return candidate.string();
        }
    }
    return ROVANE_MANAGED_BUILD_DIR;
}

}  // namespace

void Runtime::Configure(const RuntimeSettings& settings) {
    std::lock_guard lock(startMutex);
    if (started && !(instance->_settings == settings)) {
        throw std::logic_error("the script runtime has already started with other settings");
    }
    pendingSettings = settings;
}

Runtime& Runtime::Get() {
    if (started) return *instance;
    std::lock_guard lock(startMutex);
    if (ended) throw std::logic_error("the script runtime has been shut down");
    if (!instance) {
        instance.reset(new Runtime(pendingSettings));
        started = true;
        // Shut down before the statics that still hold domains and objects
        // (registered later than they were made, so this runs first).
        std::atexit([] { Shutdown(); });
    }
    return *instance;
}

bool Runtime::IsStarted() {
    return started;
}

void Runtime::Shutdown() {
    std::lock_guard lock(startMutex);
    if (!started) return;
    started = false;
    ended = true;
    // The main thread may have stayed in a game's domain.
    MonoDomain* current = mono_domain_get();
    if (current != nullptr && current != instance->_root) mono_domain_set(instance->_root, 0);
    mono_jit_cleanup(instance->_root);
    instance->_root = nullptr;
}

Runtime::Runtime(const RuntimeSettings& settings) : _settings(settings) {
    _managedFolder = FindManagedFolder(settings.managedFolder);
    if (!HasApi(_managedFolder)) {
        throw std::runtime_error(base::Format("the script API {0} was not found (managed folder \"{1}\")",
                                              API_ASSEMBLY, _managedFolder));
    }
    std::string searchPath = _managedFolder;
    if (_settings.mode == ExecutionMode::Interpreter) {
        std::string aot = _managedFolder + "/aot";
        if (base::FileExists(aot + "/mscorlib.dll.so") && base::FileExists(aot + "/mscorlib.dll")) {
            // The interpreter starts beside the framework's ahead-of-time images
            // (Mono runs their code in the root domain only).
            mono_jit_set_aot_mode(MONO_AOT_MODE_INTERP);
            searchPath = aot + ":" + _managedFolder;
            _frameworkAheadOfTime = true;
        } else {
            // Mono's interpreter runs only beside an ahead-of-time compiled
            // framework when it is embedded.
            throw std::runtime_error(base::Format(
                "the script interpreter needs the framework compiled ahead of time in {0}", aot));
        }
    }
    mono_set_assemblies_path(searchPath.c_str());
    mono_config_parse(nullptr);
    if (!_settings.debuggerAddress.empty())
        DebuggerAgent::Configure(_settings.debuggerAddress, _settings.debugWait);
    if (_settings.debugSymbols || !_settings.debuggerAddress.empty()) mono_debug_init(MONO_DEBUG_FORMAT_MONO);
    _root = mono_jit_init_version("Rovane", "v4.0.30319");
    if (_root == nullptr) throw std::runtime_error("the script runtime did not start");
    detail::InstallUnhandledExceptionHook();
    // The JIT turns an overflow into the script's exception; the interpreter's
    // would end the process without a word.
    if (_settings.mode == ExecutionMode::Interpreter) StackOverflowReport::Install();
    ScriptHeartbeat::WatchThisThread();
    InstallCallBindings(EngineCallBindings());
}

Runtime::~Runtime() = default;

std::string Runtime::ApiAssemblyPath() const {
    return _managedFolder + "/" + API_ASSEMBLY;
}

std::string Runtime::FindApiAssembly(const RuntimeSettings& settings) {
    return FindManagedFolder(settings.managedFolder) + "/" + API_ASSEMBLY;
}

void Runtime::InstallCallBindings(const CallBindingTable& table) {
    std::lock_guard lock(_mutex);
    for (const CallBindingEntry& entry : table) {
        if (_bindingByName.count(entry.binding->name) != 0) continue;
        entry.binding->id = static_cast<int>(_bindings.size());
        _bindingByName.emplace(entry.binding->name, _bindings.size());
        _bindings.push_back(entry);
        // Raw: the thunk runs in the state of the script that called it, so the
        // runtime calls it makes (stack walks, lookups, invokes) may take the
        // runtime's locks. A call registered the ordinary way runs as if it
        // had left the runtime (GC-safe), and such a call's first contended
        // runtime lock aborted the process ("Cannot transition thread ...
        // from STATE_BLOCKING"). A thread that blocks inside a thunk is
        // suspended by signal for a collection (hybrid suspend), as the main
        // thread is while it waits between frames.
        mono_dangerous_add_raw_internal_call(entry.binding->name, entry.thunk);
    }
}

const CallBindingEntry* Runtime::FindCallBinding(std::string_view name) const {
    std::lock_guard lock(_mutex);
    auto found = _bindingByName.find(std::string(name));
    return found == _bindingByName.end() ? nullptr : &_bindings[found->second];
}

size_t Runtime::CallBindingCount() const {
    std::lock_guard lock(_mutex);
    return _bindings.size();
}

void Runtime::AddDomain(MonoDomain* native, std::shared_ptr<Domain> domain) {
    std::lock_guard lock(_mutex);
    _domains[native] = std::move(domain);
}

Domain* Runtime::FindDomain(MonoDomain* native) const {
    std::lock_guard lock(_mutex);
    auto found = _domains.find(native);
    return found == _domains.end() ? nullptr : found->second.get();
}

size_t Runtime::DomainCount() const {
    std::lock_guard lock(_mutex);
    return _domains.size();
}

}  // namespace rovane::script
