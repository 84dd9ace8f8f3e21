// The set-up of the tests that develop a game as a user does: a project from
// `rovane new` whose RunGame adds the script behaviour HotUpdateScripts.Counter
// (Scripts/Counter.cs, the test's source) to a new scene object, built into
// version 1 and served by `rovane serve` on a free port, and the command line
// of a headless `rovane run --project` against it in the test's script mode
// (the parameter: "interpreter" or "jit"). Test thread only.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "script/hotfix/dll_mgr.h"
#include "tests/support/command_runner.h"

namespace rovane::app::project_run {

using rovane::test_support::BackgroundRovane;
using rovane::test_support::RunRovane;
using rovane::test_support::RunSettings;

class ProjectRunTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary()))
            << "build the rovane target first";
        settings.folder = folder.Path();
        settings.environment = {{script::DLLMgr::KEY_VARIABLE, std::nullopt}};
        ASSERT_EQ(RunRovane({"new", "game"}, settings).exitCode, 0);
    }

    // Scripts/Counter.cs holds `source`, the game adds the behaviour, version 1
    // is built and served.
    void Publish(const std::string& source) {
        Write("game/Scripts/Counter.cs", source);
        std::string program = base::ReadFile(Path("game/Scripts/Program.cs")).value_or("");
        const std::string anchor = "Loom.QueueOnMainThread(OnFirstFrame, null);";
        ASSERT_NE(program.find(anchor), std::string::npos);
        program.insert(program.find(anchor),
                       "new SceneObject(\"Counter\").AddComponent<Counter>();\n            ");
        Write("game/Scripts/Program.cs", program);
        auto built = RunRovane({"build", "game", "--version", "1", "--out", "server"}, settings);
        ASSERT_EQ(built.exitCode, 0) << built.err;
        server = std::make_unique<BackgroundRovane>(
            std::vector<std::string>{"serve", "server", "--port", "0"}, settings);
        ASSERT_TRUE(server->WaitForOutput("(Ctrl+C stops)")) << server->Output();
        std::smatch port;
        const std::string banner = server->Output();
        ASSERT_TRUE(std::regex_search(banner, port, std::regex(R"(http://127\.0\.0\.1:(\d+)/)"))) << banner;
        baseUrl = "http://127.0.0.1:" + port[1].str() + "/DLC/";
    }

    // `rovane run` of the project, headless, in the test's mode, with `extra`.
    std::vector<std::string> RunCommand(const std::vector<std::string>& extra) const {
        std::vector<std::string> run = {"run",      "--project", "game", "--data",     "device", "--ui",
                                        "headless", "--seconds", "300",  "--base-url", baseUrl};
        if (std::string(GetParam()) == "jit") run.push_back("--jit");
        run.insert(run.end(), extra.begin(), extra.end());
        return run;
    }

    std::string Path(const std::string& relative) const { return folder.Path() + "/" + relative; }
    void Write(const std::string& relative, const std::string& text) const {
        base::WriteFileAtomic(Path(relative), text);
    }

    // Waits until the output holds `part` after its first `from` bytes; the
    // output from there (empty, with a failure, when it never does).
    static std::string WaitAfter(BackgroundRovane& game, size_t from, const std::string& part) {
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
            const std::string output = game.Output();
            if (output.size() > from && output.find(part, from) != std::string::npos)
                return output.substr(from);
        }
        ADD_FAILURE() << "no \"" << part << "\" in:\n"
                      << game.Output().substr(std::min(from, game.Output().size()));
        return "";
    }

    base::TemporaryFolder folder{"rovane-project-run"};
    RunSettings settings;
    std::unique_ptr<BackgroundRovane> server;
    std::string baseUrl;
};

}  // namespace rovane::app::project_run
