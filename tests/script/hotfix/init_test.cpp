/*
 * Exercises Init::Load from end to end: finding the game assembly through the asset loader or in
 * the development folder, decrypting it in bundle mode, loading it with or without symbols, and
 * running its entry method. A test prepares one of the modes, adjusts the Init behaviour, calls
 * Load and reads the result from Init's statics, the captured log and the script's runCount. Those
 * statics are process-wide, so the fixture resets them for each test, and tests that loop over
 * cases clear the log or the last outcome in between. Key changes follow PrepareBundleMode, which
 * sets the key itself.
 */
#include "script/hotfix/init.h"

#include <gtest/gtest.h>

#include <functional>

#include "script/api/service_call_bindings.h"
#include "tests/script/hotfix/hotfix_fixture.h"

namespace rovane::script {

namespace {

using script::test::HotfixTest;
using namespace std::chrono_literals;

TEST_F(HotfixTest, AnEncryptedAssemblyFromTheLoaderRunsTheEntryOnce) {
    PrepareBundleMode();
    EXPECT_FALSE(Init::Inited);
    init->Load();
    ASSERT_TRUE(Init::appdomain);
    EXPECT_TRUE(Init::Inited);
    EXPECT_EQ(Init::Instance.Get(), init);
    EXPECT_EQ(RunCount(), 1);
    EXPECT_EQ(EntryLines(), 1u);
    EXPECT_TRUE(Errors().empty()) << log.AllLines().front();
    // The game's log call went through the hand-written redirection: the
    // message, a line feed, the script call stack.
    auto lines = EntriesStartingWith("[Rovane] HotUpdateScripts: RunGame\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("at HotUpdateScripts.Program:RunGame ()"), std::string::npos) << lines[0];
    // Every generated call binding has its handler in the new domain.
    for (const auto* table : {&script::EngineCallBindings(), &script::ServiceCallBindings()}) {
        // A binding without a handler is reported by name, so a table entry that was never
        // registered in the domain is easy to find.
        for (const auto& entry : *table) {
            EXPECT_NE(Init::appdomain->FindRedirection(*entry.binding), nullptr) << entry.binding->name;
        }
    }
    // The queued work runs on the main thread at the next frame.
    engine.RunFrame();
    EXPECT_EQ(EntriesStartingWith("[Rovane] HotUpdateScripts: queued work ran with first frame\n").size(),
              1u);
}

TEST_F(HotfixTest, TheEncryptVerbsOutputDecryptsWithOpensslAndLoads) {
    std::string rovane = std::string(ROVANE_BINARY_DIR) + "/rovane";
    ASSERT_TRUE(base::FileExists(rovane)) << "build the rovane target first";
    // The key file ends in a line feed, yet openssl must decrypt the result with the 16 bytes of
    // KEY alone, so the verb may not take the line feed as part of the key.
    base::WriteFileAtomic(folder / "key", std::string(script::test::KEY) + "\n");
    // The environment variable is removed so that a value set on the developer's machine cannot
    // stand in for the key file.
    PrepareBundleMode("env -u ROVANE_HOTFIX_KEY '" + rovane +
                      "' encrypt --key-file key plain.dll cipher.bytes");
    std::string decrypt = std::string("cd '") + folder.Path() + "' && openssl enc -d -aes-128-ecb -K " +
                          script::test::KEY_HEX + " -in cipher.bytes -out decrypted.dll";
    ASSERT_EQ(std::system(decrypt.c_str()), 0);
    EXPECT_EQ(*base::ReadFile(folder / "decrypted.dll"),
              rovane::test_support::ReadManaged("HotUpdateScripts.dll"));
    init->Load();
    EXPECT_EQ(RunCount(), 1);
    EXPECT_TRUE(Init::Inited);
}

TEST_F(HotfixTest, AKeyOfAWrongLengthGivesTwoErrorLinesAndLoadsNothing) {
    // These are 15 and 17 characters, one on each side of the 16 bytes an AES-128 key has.
    for (const char* key : {"0123456789abcde", "0123456789abcdefg"}) {
        log.Clear();
        PrepareBundleMode();
        init->Key = key;
        init->Load();
        auto errors = Errors();
        ASSERT_EQ(errors.size(), 2u) << key;
        EXPECT_EQ(errors[0].rfind("[Rovane Error] ", 0), 0u) << errors[0];
        EXPECT_EQ(errors[1].rfind("[Rovane Error] CryptoHelper.AesDecrypt Error: ", 0), 0u) << errors[1];
        EXPECT_EQ(errors[0].find(key), std::string::npos);  // the key is never logged
        EXPECT_TRUE(Init::appdomain->Assemblies().empty());
        EXPECT_FALSE(Init::Inited);
        EXPECT_EQ(EntryLines(), 0u);
    }
}

TEST_F(HotfixTest, TheRequestsErrorTextIsLoggedAndStopsTheLoad) {
    PrepareBundleMode();
    // The reset drops the loader that PrepareBundleMode gave a manifest, so runtimeMode has to be
    // set again on the new one.
    assets::Assets::Reset();  // a loader without the manifest maps nothing
    assets::Assets::Loader().runtimeMode = true;
    init->Load();
    // The loader reports the missing asset itself; the start-up adds one line with the request's error.
    auto errors = EntriesStartingWith("[Rovane Error] ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "[Rovane Error] error! file not exist:HotUpdateScripts.bytes");
    EXPECT_FALSE(Init::Inited);
    EXPECT_TRUE(Init::appdomain->Assemblies().empty());
}

TEST_F(HotfixTest, ARejectedSymbolFileGivesOneErrorAndOneCompleteLoadWithoutSymbols) {
    PrepareDevelopmentMode(
        rovane::test_support::ReadManaged("Rovane.Engine.dll.mdb"));  // another assembly's symbols
    // Equal write times give a seconds component of 0, which counts as fresh. Without this the
    // symbols might be skipped and never rejected.
    SymbolsWrittenAfterAssembly(0s);
    init->UsePdb = true;
    init->Load();
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(
        errors[0].rfind("[Rovane Error] appdomain.LoadAssembly Error: System.BadImageFormatException", 0), 0u)
        << errors[0];
    // The load turns the flag off on the behaviour itself. The counts below show that the entry
    // still ran just once, although the attempt with symbols failed first.
    EXPECT_FALSE(init->UsePdb);
    EXPECT_TRUE(Init::Inited);
    EXPECT_EQ(RunCount(), 1);
    EXPECT_EQ(EntryLines(), 1u);
}

TEST_F(HotfixTest, SymbolsAreUsedOnlyWhenFreshByTheSecondsComponent) {
    struct Case {
        std::chrono::seconds assemblyMinusSymbols;
        bool used;
    };
    // Only what remains after whole minutes counts, and it must be below 30. So 130s leaves 10 and
    // passes, 90s leaves 30 and fails, and -59s keeps its sign and passes.
    const Case cases[] = {{130s, true}, {45s, false}, {-5s, true}, {30s, false},
                          {29s, true},  {-59s, true}, {90s, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Init::SymbolsFresh(c.assemblyMinusSymbols), c.used) << c.assemblyMinusSymbols.count();
    }
    EXPECT_EQ(Init::SecondsComponent(130s), 10);
    EXPECT_EQ(Init::SecondsComponent(-5s), -5);
    // Fractions are cut off, so 2500ms gives 2.
    EXPECT_EQ(Init::SecondsComponent(2500ms), 2);

    // Through real files: symbols used show files and lines in the entry's log line.
    for (const Case& c : {Case{130s, true}, Case{45s, false}, Case{-5s, true}, Case{30s, false}}) {
        log.Clear();
        PrepareDevelopmentMode(rovane::test_support::ReadManaged("HotUpdateScripts.dll.mdb"));
        // The sign flips because the cases hold assembly minus symbols while the helper adds its
        // offset to the assembly's time: for 130s the symbols are written 130 seconds earlier. It
        // must follow the preparation, which rewrites both files and their times.
        SymbolsWrittenAfterAssembly(-c.assemblyMinusSymbols);
        init->UsePdb = true;
        init->Load();
        auto lines = EntriesStartingWith("[Rovane] HotUpdateScripts: RunGame\n");
        ASSERT_EQ(lines.size(), 1u) << c.assemblyMinusSymbols.count();
        EXPECT_EQ(lines[0].find("Program.cs:") != std::string::npos, c.used) << lines[0];
        EXPECT_TRUE(Errors().empty());
    }
}

TEST_F(HotfixTest, WithUsePdbOffTheSymbolFileIsNeverRead) {
    PrepareDevelopmentMode("not a symbol file at all");
    // The file is made fresh so that only the flag can keep it out. Reading its text as symbols
    // would show up as an error.
    SymbolsWrittenAfterAssembly(0s);
    init->UsePdb = false;
    init->Load();
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(RunCount(), 1);
}

TEST_F(HotfixTest, DevelopmentModeWithoutAnAssemblyDoesNothing) {
    assets::Assets::Loader().runtimeMode = false;
    init->Load();
    // Not even an error is logged; the missing assembly is told only through Init::lastLoad. A
    // domain exists all the same, with no assemblies in it.
    EXPECT_TRUE(log.AllLines().empty());
    EXPECT_FALSE(Init::Inited);
    EXPECT_TRUE(Init::appdomain->Assemblies().empty());
}

TEST_F(HotfixTest, BundleModeIgnoresTheDevelopmentFolder) {
    PrepareDevelopmentMode();
    assets::Assets::Loader().runtimeMode = true;  // no manifest: the asset is not there
    init->Load();
    EXPECT_EQ(EntriesStartingWith("[Rovane Error] error! file not exist:").size(), 1u);
    // The development folder holds a loadable game, so zero entry lines prove that the load did
    // not fall back to it.
    EXPECT_EQ(EntryLines(), 0u);
    EXPECT_TRUE(Init::appdomain->Assemblies().empty());
}

TEST_F(HotfixTest, TheOutcomeOfALoadSaysHowFarItCame) {
    using Stage = Init::LoadStage;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        Stage stage;
        const char* reason;  // a part of the reason; empty: none
    };
    // The cases share one fixture and their order matters: "no development assembly" must come
    // before "not an assembly", whose preparation writes a file to that path. A later
    // PrepareBundleMode restores the right key and bundle mode.
    const Case cases[] = {
        {"started", [this] { PrepareBundleMode(); }, Stage::Started, ""},
        {"wrong key",
         [this] {
             PrepareBundleMode();
             // This key has the valid length of 16, so the failure comes from decrypting with the
             // wrong key and not from the length.
             init->Key = "fedcba9876543210";
         },
         Stage::DecryptFailed, "CryptoHelper.AesDecrypt Error: "},
        {"no asset",
         [] {
             assets::Assets::Reset();
             assets::Assets::Loader().runtimeMode = true;
         },
         Stage::AssemblyMissing, "error! file not exist:HotUpdateScripts.bytes"},
        {"no development assembly", [] { assets::Assets::Loader().runtimeMode = false; },
         Stage::AssemblyMissing, Init::dllPath},
        {"not an assembly",
         [this] {
             PrepareDevelopmentMode();
             // Overwrites the good assembly the helper has just written, so the file is found but
             // cannot be loaded.
             base::WriteFileAtomic(folder / Init::dllPath, "not an assembly");
         },
         Stage::AssemblyRejected, "appdomain.LoadAssembly Error: "},
        {"no entry", [this] { PrepareBundleMode("", false, "ScriptFixtures.dll"); }, Stage::EntryMissing,
         "no class HotUpdateScripts.Program with a static method RunGame()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset, a load that recorded nothing could pass on the outcome of the case
        // before.
        Init::lastLoad = {};
        c.prepare();
        init->Load();
        EXPECT_EQ(Init::lastLoad.stage, c.stage);
        // An empty text is found in every string, so the case without a reason needs an exact
        // comparison.
        if (*c.reason == '\0') {
            EXPECT_EQ(Init::lastLoad.reason, "");
        } else {
            EXPECT_NE(Init::lastLoad.reason.find(c.reason), std::string::npos) << Init::lastLoad.reason;
        }
        EXPECT_EQ(Init::lastLoad.reason.find(script::test::KEY), std::string::npos)
            << "the key is never told";
    }
}

TEST_F(HotfixTest, BundleModeLoadsTheShippedSymbolsWhenUsePdbIsOn) {
    for (bool usePdb : {true, false}) {
        SCOPED_TRACE(usePdb);
        log.Clear();
        // The empty command selects the default openssl encryption. The symbols are shipped in
        // both rounds, so the flag alone decides whether they are used.
        PrepareBundleMode("", true);
        init->UsePdb = usePdb;
        init->Load();
        EXPECT_EQ(Init::lastLoad.stage, Init::LoadStage::Started);
        EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors().front());
        auto lines = EntriesStartingWith("[Rovane] HotUpdateScripts: RunGame\n");
        ASSERT_EQ(lines.size(), 1u);
        // With symbols the stack names the source file and line.
        EXPECT_EQ(lines[0].find("Program.cs:") != std::string::npos, usePdb) << lines[0];
    }
}

TEST_F(HotfixTest, ASecondLoadMakesANewDomainAndRunsTheEntryAgain) {
    PrepareBundleMode();
    init->Load();
    // Holding this reference keeps the first domain alive for the comparisons and the field read
    // at the end, after Init::appdomain has been replaced.
    auto first = Init::appdomain;
    Init* second = engine::SceneObject::Create("Launcher2")->AddComponent<Init>();
    // PrepareBundleMode set the key on the fixture's own behaviour only, so the second one needs
    // it too.
    second->Key = script::test::KEY;
    second->Load();
    ASSERT_TRUE(Init::appdomain);
    EXPECT_NE(Init::appdomain, first);
    EXPECT_NE(Init::appdomain->Native(), first->Native());
    EXPECT_EQ(Init::Instance.Get(), second);
    EXPECT_EQ(RunCount(), 1);  // the new domain's own static
    // The log is not cleared between the loads, so it holds one entry line from each domain, while
    // each runCount stays at 1.
    EXPECT_EQ(EntryLines(), 2u);
    // The first domain was not torn down.
    EXPECT_EQ(std::get<int32_t>(first->FindType("HotUpdateScripts.Program")->GetField({}, "runCount")), 1);
}

}  // namespace

}  // namespace rovane::script
