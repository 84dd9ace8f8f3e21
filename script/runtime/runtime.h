// The one script runtime of the process (Mono can be started once per process
// only). Configure() before first use chooses the execution mode and where the
// project's managed assemblies are; Get() starts the runtime on first use on
// the calling thread, which becomes the runtime's main thread. The runtime
// owns the process-wide parts of the script layer: the installed call bindings
// (each internal call bound once, dispatching per domain), the native type
// registry and every script domain made in the process: a domain stays alive,
// and findable from its Mono domain, until the runtime shuts down (converted
// delegates, queued work and adaptors of an older load still call into it).
// Shutdown() ends it for the rest of the process (the app calls it at exit).
// Any thread may ask for Get() once started.
#pragma once

#include <mono/metadata/appdomain.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/api/call_binding_table.h"
#include "script/runtime/native_type_registry.h"
#include "script/runtime/runtime_settings.h"

namespace rovane::script {

class Domain;

class Runtime {
  public:
    // std::logic_error once the runtime has started with other settings.
    static void Configure(const RuntimeSettings& settings);
    static Runtime& Get();
    static bool IsStarted();
    static void Shutdown();
    // Where a runtime started with `settings` finds the script API
    // "Rovane.Engine.dll" (see RuntimeSettings::managedFolder), without
    // starting one; the file may be missing. Any thread.
    static std::string FindApiAssembly(const RuntimeSettings& settings);

    const RuntimeSettings& Settings() const { return _settings; }
    // The mode in force, and whether the framework's images compiled ahead of
    // time are loaded (always so with the interpreter: starting it without them
    // fails). Mono runs that code in the root domain only; game domains
    // interpret the framework too.
    ExecutionMode Mode() const { return _settings.mode; }
    bool FrameworkAheadOfTime() const { return _frameworkAheadOfTime; }
    const std::string& ManagedFolder() const { return _managedFolder; }
    std::string ApiAssemblyPath() const;
    MonoDomain* RootDomain() const { return _root; }
    NativeTypeRegistry& NativeTypes() { return _nativeTypes; }

    // Binds each internal call of `table` to its thunk (once per call name per
    // process; later tables naming the same call keep the first binding). A
    // thunk runs in the calling script's thread state, free to call the runtime.
    void InstallCallBindings(const CallBindingTable& table);
    const CallBindingEntry* FindCallBinding(std::string_view name) const;
    size_t CallBindingCount() const;

    // Keeps `domain` for the life of the runtime.
    void AddDomain(MonoDomain* native, std::shared_ptr<Domain> domain);
    // The script domain of a Mono domain; null for the root domain and for
    // domains the script layer did not make.
    Domain* FindDomain(MonoDomain* native) const;
    size_t DomainCount() const;

    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

  private:
    explicit Runtime(const RuntimeSettings& settings);
    RuntimeSettings _settings;
    std::string _managedFolder;
    bool _frameworkAheadOfTime = false;
    MonoDomain* _root = nullptr;
    NativeTypeRegistry _nativeTypes;
    mutable std::mutex _mutex;
    std::vector<CallBindingEntry> _bindings;
    std::unordered_map<std::string, size_t> _bindingByName;
    std::unordered_map<MonoDomain*, std::shared_ptr<Domain>> _domains;
};

// The engine's part of the script API's call bindings (generated from
// Rovane.Engine.dll; installed when the runtime starts).
const CallBindingTable& EngineCallBindings();

// Registers each entry's handler as the redirection of its call in `domain`,
// after whatever was registered before (first registration wins).
void InitializeCallBindings(Domain& domain, const CallBindingTable& table);

}  // namespace rovane::script
