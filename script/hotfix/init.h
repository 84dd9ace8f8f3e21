// The start-up behaviour of the launcher scene: Load() gets the game assembly
// into a new script domain and starts it. In bundle mode the encrypted
// resource "HotUpdateScripts.bytes" comes from the asset loader and is
// decrypted with `Key`; in development mode the plain assembly (and, when
// `UsePdb` allows and it is fresh, its symbol file) comes from the development
// folder. Then the script runtime set-up runs and the entry
// "HotUpdateScripts.Program"."RunGame" is invoked. Failures are logged through
// the framework log, one line each, and stop the load; failures of the set-up
// and the entry propagate to the caller. The statics are the app's one script
// domain (`appdomain`), the ready flag (`Inited`), the last loading behaviour
// (`Instance`) and what the last load came to (`lastLoad`, for the command
// line and tests: it says why a game did not start without parsing the log).
// From a load on, the main thread's current script domain is `appdomain`, so
// calls into the game switch no domain; domains of earlier loads live on (the
// runtime keeps them). In bundle mode, with `UsePdb` on, the symbol file
// travels beside the assembly as the asset SYMBOLS_ASSET_PATH, encrypted with
// the same key; it is optional. Main thread only.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "assets/asset_request.h"
#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "script/hotfix/crypto_helper.h"
#include "script/runtime/domain.h"

namespace rovane::script {

class Init : public engine::Behaviour {
  public:
    // How far a load came.
    enum class LoadStage {
        NotLoaded,         // no Load() yet
        AssemblyMissing,   // no assembly asset or development file
        DecryptFailed,     // the key does not open the assembly
        AssemblyRejected,  // the runtime refused the image
        SetupFailed,       // the script runtime set-up threw (the exception went on to the caller)
        EntryMissing,      // loaded, but no ENTRY_TYPE.ENTRY_METHOD
        EntryThrew,        // the entry method threw (the exception went on to the caller)
        Started            // the entry method returned
    };
    struct LoadOutcome {
        LoadStage stage = LoadStage::NotLoaded;
        // Why it stopped: the text logged for the failure, or the script
        // exception's full text (type, message, stack); empty when started.
        std::string reason;
    };

    static inline engine::Ref<Init> Instance;
    // Replaced with std::atomic_store by each load; a reader off the main
    // thread (the serialiser's hooks) copies it with std::atomic_load.
    static inline std::shared_ptr<script::Domain> appdomain;
    static inline bool Inited = false;
    static LoadOutcome lastLoad;

    // The AES key text, a setting stored with the scene. When the scene leaves
    // it empty, Load() takes it from the environment variable ROVANE_HOTFIX_KEY
    // (development machines, the demo). It is never logged.
    std::string Key;
    bool UsePdb = false;

    // Runs the whole start-up synchronously; works while the behaviour is disabled.
    void Load();

    // The symbol file is fresh when the seconds component (-59 to 59, not the
    // total) of "assembly written minus symbols written" is below 30.
    static int SecondsComponent(std::chrono::nanoseconds assemblyMinusSymbols);
    static bool SymbolsFresh(std::chrono::nanoseconds assemblyMinusSymbols);

    // Registers the component type and its stored fields (Key, UsePdb).
    static void RegisterType();

    static constexpr const char* dllPath = "Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll";
    static constexpr const char* pdbPath = "Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.pdb";
    static constexpr const char* ASSET_NAME = "HotUpdateScripts.bytes";
    static constexpr const char* SYMBOLS_ASSET_PATH =
        "Assets/HotUpdateResources/Dll/HotUpdateScripts.pdb.bytes";
    static constexpr const char* ENTRY_TYPE = "HotUpdateScripts.Program";
    static constexpr const char* ENTRY_METHOD = "RunGame";

  private:
    void LoadHotFixAssembly();
    void OnHotFixLoaded();
    bool ReadFromBundle();
    bool DecryptInto(const assets::AssetRequest& request);
    void ReadSymbolsFromBundle();
    bool ReadFromDevelopmentFolder();
    // Logs `text` with the framework log's error operation and records it.
    void Fail(LoadStage stage, const std::string& text);

    // The assembly and symbol images handed to the runtime, kept for the life
    // of the behaviour. The runtime reads the assembly image in place (no
    // copy), so its domain shares it and keeps it after a later load replaces
    // `fs`; the symbols are copied by the runtime.
    std::shared_ptr<const script::CryptoHelper::Bytes> fs;
    std::optional<std::string> pdb;
};

}  // namespace rovane::script
