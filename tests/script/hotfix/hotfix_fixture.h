// A hot-fix start-up set up for tests: an engine, the script runtime in the
// environment's mode, the process-wide asset loader on a temporary folder, a
// scene object with Init and one with the dispatcher. The game assembly is the
// sample game built into the build tree; bundle mode gets it encrypted (with
// openssl, an independent AES implementation) into a bundle the loader maps as
// "HotUpdateScripts.bytes".
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "assets/assets.h"
#include "base/files.h"
#include "base/log.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "script/hotfix/init.h"
#include "script/runtime/script_method.h"
#include "services/loom.h"
#include "tests/assets/loader_fixture.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script::test {

inline constexpr const char* KEY = "0123456789abcdef";
inline constexpr const char* KEY_HEX = "30313233343536373839616263646566";

class HotfixTest : public ::testing::Test {
  protected:
    HotfixTest() {
        rovane::test_support::StartScriptRuntime();
        Init::appdomain.reset();
        Init::Inited = false;
        Init::lastLoad = {};
        assets::Assets::Reset();
        base::CreateDirectories(folder / "base");
        base::CreateDirectories(folder / "update");
        workingDirectory = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        init = engine::SceneObject::Create("Launcher")->AddComponent<Init>();
        // The dispatcher is process-wide and made once: each test's engine
        // gets its own, placed in the scene, whatever ran before.
        engine::SceneObject::Create("Loom")->AddComponent<services::Loom>();
    }

    ~HotfixTest() override { std::filesystem::current_path(workingDirectory); }

    // The sample game, encrypted with `KEY` by openssl (or by `encrypt`, a
    // shell command that reads "plain.dll" and writes "cipher.bytes" in the
    // test folder), in a bundle mapped for the loader; with `symbols`, its
    // symbol file too, encrypted the same way, as the symbols asset. A
    // different `assembly` of the build tree's managed folder may stand in.
    void PrepareBundleMode(std::string encrypt = "", bool symbols = false,
                           const std::string& assembly = "HotUpdateScripts.dll") {
        base::WriteFileAtomic(folder / "plain.dll", rovane::test_support::ReadManaged(assembly));
        if (encrypt.empty()) {
            encrypt =
                std::string("openssl enc -aes-128-ecb -K ") + KEY_HEX + " -in plain.dll -out cipher.bytes";
        }
        ASSERT_EQ(std::system(("cd '" + folder.Path() + "' && " + encrypt).c_str()), 0) << encrypt;
        std::string path = "Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes";
        std::vector<assets::test::BlobSpec> blobs = {
            {path, "TextAsset", *base::ReadFile(folder / "cipher.bytes")}};
        std::vector<std::string> paths = {path};
        if (symbols) {
            base::WriteFileAtomic(folder / "plain.mdb", rovane::test_support::ReadManaged(assembly + ".mdb"));
            const std::string encryptSymbols =
                std::string("openssl enc -aes-128-ecb -K ") + KEY_HEX + " -in plain.mdb -out symbols.bytes";
            ASSERT_EQ(std::system(("cd '" + folder.Path() + "' && " + encryptSymbols).c_str()), 0);
            blobs.push_back(
                {Init::SYMBOLS_ASSET_PATH, "TextAsset", *base::ReadFile(folder / "symbols.bytes")});
            paths.push_back(Init::SYMBOLS_ASSET_PATH);
        }
        assets::test::WriteBundle(folder / "base", "dll.bundle", blobs);
        assets::test::WriteManifestBundle(folder / "base",
                                          assets::test::MakeManifest({{"dll.bundle", {}, paths}}));
        assets::AssetLoader& loader = assets::Assets::Loader();
        loader.runtimeMode = true;
        auto request = assets::test::InitializeFrom(engine, loader, folder / "base/", folder / "update/");
        ASSERT_TRUE(request->IsDone());
        ASSERT_TRUE(request->error.empty()) << request->error;
        loader.AddSearchPath("Assets/HotUpdateResources/Dll");
        init->Key = KEY;
    }

    // The sample game (and a symbol file) in the development folder.
    void PrepareDevelopmentMode(const std::string& symbols = "") {
        assets::Assets::Loader().runtimeMode = false;
        base::CreateDirectories(folder / "Assets/HotUpdateResources/Dll/Hidden~");
        base::WriteFileAtomic(folder / Init::dllPath,
                              rovane::test_support::ReadManaged("HotUpdateScripts.dll"));
        if (!symbols.empty()) base::WriteFileAtomic(folder / Init::pdbPath, symbols);
    }

    // The sample game loaded (development mode) and set up, with the test
    // fixtures loaded into its domain beside it.
    void LoadGameWithFixtures() {
        PrepareDevelopmentMode();
        init->Load();
        ASSERT_TRUE(Init::Inited);
        Init::appdomain->LoadAssembly(rovane::test_support::ReadManaged("ScriptFixtures.dll"));
    }

    // A static method of a script type in the loaded domain.
    script::Value CallScript(const char* type, const char* method, script::ValueList arguments = {}) {
        auto found = script::ScriptMethod::Find(*Init::appdomain->FindType(type), method,
                                                static_cast<int>(arguments.size()));
        if (!found) throw std::invalid_argument(std::string("no method ") + type + "." + method);
        return found->Invoke({}, arguments);
    }

    // Sets the symbol file's write time to the assembly's plus `offset`.
    void SymbolsWrittenAfterAssembly(std::chrono::seconds offset) {
        auto assemblyTime = std::filesystem::last_write_time(folder / Init::dllPath);
        std::filesystem::last_write_time(folder / Init::pdbPath, assemblyTime + offset);
    }

    int32_t RunCount() {
        auto type = Init::appdomain->FindType("HotUpdateScripts.Program");
        return type ? std::get<int32_t>(type->GetField({}, "runCount")) : -1;
    }

    // Log entries that start with `prefix`.
    std::vector<std::string> EntriesStartingWith(const std::string& prefix) {
        std::vector<std::string> found;
        for (const auto& entry : log.Entries()) {
            if (entry.text.rfind(prefix, 0) == 0) found.push_back(entry.text);
        }
        return found;
    }

    size_t EntryLines() { return EntriesStartingWith("[Rovane] HotUpdateScripts: RunGame\n").size(); }
    std::vector<std::string> Errors() { return log.Lines(base::LogLevel::Error); }

    base::CapturedLog log;
    base::TemporaryFolder folder;
    std::filesystem::path workingDirectory;
    // The preferences store lives in the test folder, not in the user's;
    // frames advance game time only when a test moves the clock.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::Engine engine{EngineOptionsIn(folder, clock)};
    Init* init = nullptr;

  private:
    static engine::EngineOptions EngineOptionsIn(const base::TemporaryFolder& folder,
                                                 std::shared_ptr<engine::Clock> clock) {
        engine::EngineOptions options;
        options.persistentDataPath = folder.Path();
        options.clock = std::move(clock);
        return options;
    }
};

}  // namespace rovane::script::test
