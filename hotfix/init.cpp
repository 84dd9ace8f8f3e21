#include "hotfix/init.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "assets/assets.h"
#include "base/files.h"
#include "base/log.h"
#include "engine/field_table.h"
#include "engine/text_asset.h"
#include "hotfix/crypto_helper.h"
#include "hotfix/dll_mgr.h"
#include "hotfix/hot_fix_loaded_helper.h"
#include "hotfix/script_runtime_setup.h"
#include "script/script_exception.h"
#include "services/game_stats.h"
#include "services/log.h"

using Rovane::Core::Log;

namespace {

// An exception's text as the log shows it: a script failure as its managed
// text, anything else as its type and message.
std::string TextOf(const std::exception& error) {
    if (dynamic_cast<const script::ScriptException*>(&error) != nullptr) return error.what();
    return base::ExceptionText(error);
}

}  // namespace

void Init::RegisterType() {
    engine::RegisterComponentType<Init>("Init", {engine::Field<Init>("Key", &Init::Key),
                                                 engine::Field<Init>("UsePdb", &Init::UsePdb)});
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
    Rovane::Core::GameStats::Init();
    LoadHotFixAssembly();
}

bool Init::ReadFromBundle() {
    auto request = assets::Assets::LoadAsset(ASSET_NAME, "TextAsset");
    if (!request->error.empty()) {
        Log::PrintError(request->error);
        return false;
    }
    try {
        auto* text = dynamic_cast<engine::TextAsset*>(request->asset.get());
        if (text == nullptr) throw std::invalid_argument("the request holds no text asset");
        if (Key.empty()) Key = Rovane::Core::DLLMgr::KeyFromEnvironment().value_or("");
        auto plain = Rovane::Core::CryptoHelper::AesDecrypt(text->bytes(), Key);
        if (!plain) throw std::invalid_argument("Value cannot be null. Parameter name: buffer");
        fs = std::string(plain->begin(), plain->end());
    } catch (const std::exception& error) {
        Log::PrintError("CryptoHelper.AesDecrypt Error: " + TextOf(error));
        return false;
    }
    return true;
}

bool Init::ReadFromDevelopmentFolder() {
    if (!base::FileExists(dllPath)) return false;
    auto image = Rovane::Core::DLLMgr::FileToByte(dllPath);
    // An assembly that exists but cannot be read: one error line, no load.
    if (!image) {
        Log::PrintError(base::Format("{0} could not be read", dllPath));
        return false;
    }
    fs = std::string(image->begin(), image->end());
    if (base::FileExists(pdbPath) && UsePdb) {
        // One error code each: a later successful call would clear an earlier failure.
        std::error_code assemblyError;
        std::error_code symbolsError;
        auto assemblyTime = std::filesystem::last_write_time(dllPath, assemblyError);
        auto symbolsTime = std::filesystem::last_write_time(pdbPath, symbolsError);
        if (!assemblyError && !symbolsError && SymbolsFresh(assemblyTime - symbolsTime)) {
            if (auto symbols = Rovane::Core::DLLMgr::FileToByte(pdbPath)) pdb = std::string(symbols->begin(), symbols->end());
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
    bool read = assets::Assets::Loader().runtimeMode ? ReadFromBundle() : ReadFromDevelopmentFolder();
    if (!read) return;
    try {
        appdomain->LoadAssembly(*fs, pdb ? std::optional<std::string_view>(*pdb) : std::nullopt);
    } catch (const std::exception& error) {
        Log::PrintError("appdomain.LoadAssembly Error: " + TextOf(error));
        if (!UsePdb) return;
        UsePdb = false;
        LoadHotFixAssembly();
        return;
    }
    ScriptRuntimeSetup::InitializeScriptRuntime(*appdomain);
    OnHotFixLoaded();
}

void Init::OnHotFixLoaded() {
    appdomain->Invoke(ENTRY_TYPE, ENTRY_METHOD);
    Rovane::Helper::HotFixLoadedHelper::Init();
}
