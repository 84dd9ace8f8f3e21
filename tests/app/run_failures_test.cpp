// `rovane run` when the game cannot start: no key, a wrong key, an assembly
// without the entry, an entry that throws, a missing game scene. Each ends
// the run at once with exit 1 and the reason on stderr, instead of playing out
// its time (the run is given minutes; the limit here only keeps a broken
// build from hanging the suite). A script exception shows as the script's
// exception with its stack, files and lines, and a log line of several lines
// shows whole, without the call stack of the log call.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/files.h"
#include "tests/support/command_runner.h"
#include "tools/server/download_server.h"

namespace rovane::app {

namespace {

namespace fs = std::filesystem;
using rovane::test_support::CommandResult;
using rovane::test_support::RunRovane;
using rovane::test_support::RunSettings;

constexpr const char* PROGRAM = "game/Scripts/Program.cs";

class RunFailuresTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary()))
            << "build the rovane target first";
        settings.folder = folder.Path();
        settings.environment = {{"ROVANE_HOTFIX_KEY", std::nullopt}};
        settings.timeout = std::chrono::seconds(90);
    }
    void TearDown() override {
        if (server) server->Stop();
    }

    CommandResult Rovane(const std::vector<std::string>& arguments) { return RunRovane(arguments, settings); }
    std::string Path(const std::string& relative) const { return folder.Path() + "/" + relative; }
    void Edit(const std::string& relative, const std::string& from, const std::string& to) const {
        std::string text = base::ReadFile(Path(relative)).value_or("");
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
        base::WriteFileAtomic(Path(relative), text);
    }
    void Build() {
        CommandResult built = Rovane({"build", "game", "--version", "1", "--out", "server"});
        ASSERT_EQ(built.exitCode, 0) << built.err;
    }
    // A publication of an assembly that is not a game (no entry), made with
    // the lower-level tools: encrypt, pack, publish.
    void PublishWithoutEntry() {
        const std::string fixtures = std::string(ROVANE_BINARY_DIR) + "/managed/ScriptFixtures.dll";
        fs::create_directories(Path("content/Assets/HotUpdateResources/Dll"));
        fs::copy(Path("game/Assets"), Path("content/Assets"), fs::copy_options::recursive);
        for (const std::vector<std::string>& step : std::vector<std::vector<std::string>>{
                 {"encrypt", "--key-file", "game/hotfix.key", fixtures,
                  "content/Assets/HotUpdateResources/Dll/HotUpdateScripts.bytes"},
                 {"build-bundles", "content", "server/DLC"},
                 {"publish", "server/DLC", "--version", "1"}}) {
            CommandResult done = Rovane(step);
            ASSERT_EQ(done.exitCode, 0) << step.front() << ": " << done.err;
        }
    }
    // `rovane run` on a fresh device against the published server folder,
    // stopping `play` seconds after the game started.
    std::vector<std::string> Run(const std::vector<std::string>& extra, const std::string& play = "300") {
        server = std::make_unique<tools::DownloadServer>(Path("server"));
        server->Start();
        std::vector<std::string> arguments = {
            "run",    "--data", "device", "--ui", "headless", "--base-url", server->BaseUrl() + "DLC/",
            "--play", play};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }

    base::TemporaryFolder folder{"rovane-run-failures"};
    RunSettings settings;
    std::unique_ptr<tools::DownloadServer> server;
};

TEST_F(RunFailuresTest, AGameThatCannotStartEndsTheRunAtOnceWithTheReason) {
    struct Case {
        const char* name;
        std::function<void(RunFailuresTest&)> prepare;
        std::vector<std::string> runArguments;
        std::vector<std::string> reasons;  // texts of stderr
    };
    const Case cases[] = {
        {"no key",
         [](RunFailuresTest& t) { t.Build(); },
         {},
         {"no key for the game assembly", "--key-file", "ROVANE_HOTFIX_KEY"}},
        {"wrong key",
         [](RunFailuresTest& t) {
             t.Build();
             base::WriteFileAtomic(t.Path("wrong.key"), "abcdefghijklmnop\n");
         },
         {"--key-file", "wrong.key"},
         {"could not be decrypted", "--key-file", "ROVANE_HOTFIX_KEY"}},
        {"missing entry",
         [](RunFailuresTest& t) { t.PublishWithoutEntry(); },
         {"--project", "game"},
         {"the game assembly has no class HotUpdateScripts.Program with a static method RunGame()"}},
        {"throwing entry",
         [](RunFailuresTest& t) {
             t.Edit(
                 PROGRAM, "Log.Print(\"game: the game starts\");",
                 "Log.Print(\"a note\\nof two lines\");\n            Fail(\"the level\\nhas two lines\");");
             t.Edit(PROGRAM, "        static void OnFirstFrame",
                    "        static void Fail(string why)\n        {\n            throw new "
                    "System.InvalidOperationException(why);\n        }\n\n        static void OnFirstFrame");
             t.Build();
         },
         {"--project", "game"},
         {"the game's entry HotUpdateScripts.Program.RunGame threw System.InvalidOperationException: the "
          "level\n"
          "has two lines\n",
          "at HotUpdateScripts.Program.Fail", "in game/Scripts/Program.cs:",
          "at HotUpdateScripts.Program.RunGame () ", "game/Scripts/Program.cs:1"}},
        {"missing scene",
         [](RunFailuresTest& t) {
             fs::remove(t.Path("game/Assets/HotUpdateResources/Scene/Game.scene"));
             t.Build();
         },
         {"--project", "game"},
         {"the game scene Game.scene could not be loaded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base::RemoveAll(Path("game"));
        base::RemoveAll(Path("server"));
        base::RemoveAll(Path("content"));
        base::RemoveAll(Path("device"));
        ASSERT_EQ(Rovane({"new", "game"}).exitCode, 0);
        c.prepare(*this);
        CommandResult result = Rovane(Run(c.runArguments));
        server->Stop();
        EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
        for (const std::string& reason : c.reasons) {
            EXPECT_NE(result.err.find(reason), std::string::npos) << reason << "\n" << result.err;
        }
        EXPECT_EQ(result.err.find("did not start within"), std::string::npos) << "it failed at once";
        EXPECT_EQ(result.err.find("ScriptException"), std::string::npos) << result.err;
        if (std::string(c.name) == "throwing entry") {
            // The log line of two lines shows whole, without its call stack.
            EXPECT_NE(result.out.find("[Rovane] a note\nof two lines\n"), std::string::npos) << result.out;
            EXPECT_EQ(result.out.find("at HotUpdateScripts.Program:RunGame"), std::string::npos)
                << result.out;
        }
    }
}

TEST_F(RunFailuresTest, AProjectRunStartsWithItsKeyAndVerboseShowsTheLogCallStack) {
    ASSERT_EQ(Rovane({"new", "game"}).exitCode, 0);
    Build();
    CommandResult result = Rovane(Run({"--project", "game", "--verbose"}, "0"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("[Rovane] game: the game starts\nat HotUpdateScripts.Program:RunGame ()"),
              std::string::npos)
        << result.out;
}

// A recursion without end ends the run with one line naming the method, in
// both script modes; a recursion that the entry only refers to lets the game
// start (the interpreter used to die preparing the entry).
TEST_F(RunFailuresTest, ARecursionWithoutEndNamesItsMethodAndOneOnlyReferredToIsHarmless) {
    ASSERT_EQ(Rovane({"new", "game"}).exitCode, 0);
    Edit(PROGRAM, "Log.Print(\"game: the game starts\");",
         "Log.Print(\"game: the game starts\");\n            if "
         "(System.Environment.GetEnvironmentVariable(\"DEEPER\") "
         "!= null) Recurse(0);");
    Edit(PROGRAM, "        static void OnFirstFrame",
         "        static int Recurse(int n) { return Recurse(n + 1) + 1; }\n\n        static void "
         "OnFirstFrame");
    Build();
    for (const char* mode : {"interpreter", "jit"}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> extra = {"--project", "game"};
        if (std::string(mode) == "jit") extra.push_back("--jit");
        base::RemoveAll(Path("device"));
        CommandResult started = Rovane(Run(extra, "0.5"));
        server->Stop();
        EXPECT_EQ(started.exitCode, 0) << started.err;
        EXPECT_NE(started.out.find("game: the game starts"), std::string::npos) << started.out;

        base::RemoveAll(Path("device"));
        settings.environment.push_back({"DEEPER", "1"});
        CommandResult overflowed = Rovane(Run(extra));
        settings.environment.pop_back();
        server->Stop();
        EXPECT_EQ(overflowed.exitCode, 1) << overflowed.out << overflowed.err;
        EXPECT_NE(overflowed.err.find("rovane: run: "), std::string::npos) << overflowed.err;
        EXPECT_NE(overflowed.err.find("the script's stack overflowed in HotUpdateScripts.Program.Recurse: a "
                                      "recursion that never ends"),
                  std::string::npos)
            << overflowed.err;
        EXPECT_LT(overflowed.err.size(), 2000u) << "not thousands of frames";
        EXPECT_EQ(overflowed.err.find("Stack overflow in unmanaged"), std::string::npos) << overflowed.err;
    }
}

}  // namespace

}  // namespace rovane::app
