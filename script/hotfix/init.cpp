#include "script/hotfix/init.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "assets/assets.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/assets/text_asset.h"
#include "engine/core/engine.h"
#include "engine/core/field_table.h"
#include "script/hotfix/crypto_helper.h"
#include "script/hotfix/dll_mgr.h"
#include "script/hotfix/hot_fix_loaded_helper.h"
#include "script/hotfix/script_runtime_setup.h"
#include "services/game_stats.h"
#include "services/log.h"

namespace rovane::script {

using services::Log;

Init::LoadOutcome Init::lastLoad;

void Init::RegisterType() {
    engine::RegisterComponentType<Init>(
        "Init", {engine::Field<Init>("Key", &Init::Key), engine::Field<Init>("UsePdb", &Init::UsePdb)});
}

int Init::SecondsComponent(std::chrono::nanoseconds assemblyMinusSymbols) {
    // Whole seconds truncated toward zero, then their part below a minute
    // (the sign stays), as a time span's seconds component.
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(assemblyMinusSymbols).count();
    return static_cast<int>(seconds % 60);
}

bool Init::SymbolsFresh(std::chrono::nanoseconds assemblyMinusSymbols) {
    return SecondsComponent(assemblyMinusSymbols) < 30;
}

void Init::Load() {
    Instance = engine::Ref<Init>(this);
    services::GameStats::Init();
    LoadHotFixAssembly();
}

void Init::Fail(LoadStage stage, const std::string& text) {
    Log::PrintError(text);
    lastLoad = {stage, text};
}

bool Init::ReadFromBundle() {
    auto request = assets::Assets::LoadAsset(ASSET_NAME, "TextAsset");
    if (!request) return false;  // the loader has logged why
    // The plain image is kept in `fs`: the cipher text's request is let
    // go whatever happens, so the loader may unload it and its bundle.
    bool read = DecryptInto(*request);
    request->Release();
    if (read && UsePdb) ReadSymbolsFromBundle();
    return read;
}

bool Init::DecryptInto(const assets::AssetRequest& request) {
    if (!request.error.empty()) {
        Fail(LoadStage::AssemblyMissing, request.error);
        return false;
    }
    LoadStage stage = LoadStage::AssemblyMissing;
    try {
        auto* text = dynamic_cast<engine::TextAsset*>(request.asset.get());
        if (text == nullptr) throw std::invalid_argument("the request holds no text asset");
        if (Key.empty()) Key = script::DLLMgr::KeyFromEnvironment().value_or("");
        stage = LoadStage::DecryptFailed;
        auto plain = script::CryptoHelper::AesDecrypt(text->bytes(), Key);
        if (!plain) throw std::invalid_argument("Value cannot be null. Parameter name: buffer");
        fs = std::make_shared<const script::CryptoHelper::Bytes>(std::move(*plain));
    } catch (const std::exception& error) {
        Fail(stage, "CryptoHelper.AesDecrypt Error: " + base::ExceptionText(error));
        return false;
    }
    return true;
}

// The symbol file is a help for reading stacks, never a condition for
// starting: without one (or with one the key does not open, which the
// decryption logs) the assembly loads without symbols. Its request is let go
// once read, like the assembly's.
void Init::ReadSymbolsFromBundle() {
    if (!assets::Assets::Loader().IsMapped(SYMBOLS_ASSET_PATH)) return;
    auto request = assets::Assets::LoadAsset(SYMBOLS_ASSET_PATH, "TextAsset");
    if (!request) return;
    if (auto* text = dynamic_cast<engine::TextAsset*>(request->asset.get())) {
        if (auto plain = script::CryptoHelper::AesDecrypt(text->bytes(), Key)) {
            pdb = std::string(plain->begin(), plain->end());
        }
    }
    request->Release();
}

bool Init::ReadFromDevelopmentFolder() {
    if (!base::FileExists(dllPath)) {
        lastLoad = {LoadStage::AssemblyMissing, base::Format("no development assembly {0}", dllPath)};
        return false;
    }
    auto image = script::DLLMgr::FileToByte(dllPath);
    // An assembly that exists but cannot be read: one error line, no load.
    if (!image) {
        Fail(LoadStage::AssemblyMissing, base::Format("{0} could not be read", dllPath));
        return false;
    }
    fs = std::make_shared<const script::CryptoHelper::Bytes>(std::move(*image));
    if (base::FileExists(pdbPath) && UsePdb) {
        // One error code each: a later successful call would clear an earlier failure.
        std::error_code assemblyError;
        std::error_code symbolsError;
        auto assemblyTime = std::filesystem::last_write_time(dllPath, assemblyError);
        auto symbolsTime = std::filesystem::last_write_time(pdbPath, symbolsError);
        if (!assemblyError && !symbolsError && SymbolsFresh(assemblyTime - symbolsTime)) {
            if (auto symbols = script::DLLMgr::FileToByte(pdbPath))
                pdb = std::string(symbols->begin(), symbols->end());
        }
    }
    return true;
}

void Init::LoadHotFixAssembly() {
    // Stored atomically: the serialiser's hooks copy it from other threads.
    std::atomic_store(&appdomain, script::Domain::Create("HotFix"));
    // The main thread stays in the game's domain from here on: the load, the
    // set-up, the entry and every later call into the game switch nothing.
    appdomain->MakeCurrent();
    pdb.reset();
    lastLoad = {};
    bool read = assets::Assets::Loader().runtimeMode ? ReadFromBundle() : ReadFromDevelopmentFolder();
    if (!read) return;
    try {
        std::string_view image(reinterpret_cast<const char*>(fs->data()), fs->size());
        appdomain->LoadAssembly(fs, image, pdb ? std::optional<std::string_view>(*pdb) : std::nullopt);
    } catch (const std::exception& error) {
        Fail(LoadStage::AssemblyRejected, "appdomain.LoadAssembly Error: " + base::ExceptionText(error));
        if (!UsePdb) return;
        UsePdb = false;
        LoadHotFixAssembly();
        return;
    }
    try {
        ScriptRuntimeSetup::InitializeScriptRuntime(*appdomain);
    } catch (const std::exception& error) {
        lastLoad = {LoadStage::SetupFailed, base::ExceptionText(error)};
        throw;
    }
    OnHotFixLoaded();
}

void Init::OnHotFixLoaded() {
    // The game's scene from here on: its keys go to the game's input only, and
    // its scripts find the persistent data folder in place.
    if (engine::Engine* engine = engine::Engine::Current()) {
        engine->input().screenKeys = false;
        base::CreateDirectories(engine->application().persistentDataPath);
    }
    bool invoked = false;
    try {
        invoked = appdomain->Invoke(ENTRY_TYPE, ENTRY_METHOD);
    } catch (const std::exception& error) {
        lastLoad = {LoadStage::EntryThrew, base::ExceptionText(error)};
        throw;
    }
    // A missing entry is not logged (the game simply does not start); the
    // outcome says so for whoever asks.
    lastLoad = invoked
                   ? LoadOutcome{LoadStage::Started, ""}
                   : LoadOutcome{LoadStage::EntryMissing,
                                 base::Format("the game assembly has no class {0} with a static method {1}()",
                                              ENTRY_TYPE, ENTRY_METHOD)};
    script::HotFixLoadedHelper::Init();
}

}  // namespace rovane::script
