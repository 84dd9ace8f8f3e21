// `rovane run` with a game whose script never returns, in its entry or in a
// behaviour's Update, in both script modes: the watchdog reports the call
// once with where it runs, the run ends at its time limit (--seconds, --play)
// with exit 1 and that reason, and a quit from the terminal view still ends
// it. The runs are given far more time than they need; how long they took is
// checked against the limit they were given.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "base/files.h"
#include "tests/support/command_runner.h"
#include "tools/server/download_server.h"

namespace rovane::app {

namespace {

using rovane::test_support::CommandResult;
using rovane::test_support::RunRovane;
using rovane::test_support::RunSettings;
using Clock = std::chrono::steady_clock;

constexpr const char* PROGRAM = "game/Scripts/Program.cs";

class RunWatchdogTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary()))
            << "build the rovane target first";
        settings.folder = folder.Path();
        settings.environment = {{"ROVANE_HOTFIX_KEY", std::nullopt}};
        settings.timeout = std::chrono::seconds(60);
        ASSERT_EQ(RunRovane({"new", "game"}, settings).exitCode, 0);
        Edit("Log.Print(\"game: the game starts\");",
             "Log.Print(\"game: the game starts\");\n"
             "            string stuck = System.Environment.GetEnvironmentVariable(\"STUCK\");\n"
             "            if (stuck == \"entry\") Spin();\n"
             "            if (stuck == \"update\") new SceneObject(\"Spinner\").AddComponent<Spinner>();");
        Edit("        static void OnFirstFrame",
             "        public static int turns;\n\n"
             "        public static void Spin()\n        {\n            while (true) turns++;\n        }\n\n"
             "        static void OnFirstFrame");
        Edit("    public static class Program",
             "    public class Spinner : Behaviour\n    {\n        void Update() { Program.Spin(); }\n    "
             "}\n\n"
             "    public static class Program");
        ASSERT_EQ(RunRovane({"build", "game", "--version", "1", "--out", "server"}, settings).exitCode, 0);
        server = std::make_unique<tools::DownloadServer>(folder.Path() + "/server");
        server->Start();
    }
    void TearDown() override { server->Stop(); }

    void Edit(const std::string& from, const std::string& to) const {
        const std::string path = folder / PROGRAM;
        std::string text = base::ReadFile(path).value_or("");
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
        base::WriteFileAtomic(path, text);
    }
    std::vector<std::string> Run(const std::vector<std::string>& extra) const {
        std::vector<std::string> arguments = {"run",
                                              "--project",
                                              "game",
                                              "--data",
                                              "device",
                                              "--base-url",
                                              server->BaseUrl() + "DLC/",
                                              "--script-timeout",
                                              "1"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }

    base::TemporaryFolder folder{"rovane-run-watchdog"};
    RunSettings settings;
    std::unique_ptr<tools::DownloadServer> server;
};

TEST_F(RunWatchdogTest, AScriptThatDoesNotReturnIsReportedAndTheRunEndsAtItsLimit) {
    struct Case {
        const char* stuck;
        bool jit;
        std::vector<std::string> limit;
        double seconds;     // the limit, from the start of the run
        std::string where;  // in the failure line
    };
    // The JIT's frames are asked for when the call is reported; the
    // interpreter's show when the run ends and its call is stopped.
    const std::string spin = "at HotUpdateScripts.Program.Spin () in game/Scripts/Program.cs:";
    const Case cases[] = {
        {"entry", false, {"--seconds", "3"}, 3, spin},
        {"update", false, {"--seconds", "3"}, 3, spin},
        {"entry", true, {"--seconds", "3"}, 3, "at HotUpdateScripts.Program:"},
        {"update", true, {"--seconds", "3"}, 3, "at HotUpdateScripts."},
        // The entry never returns, so the game never starts: its play time
        // counts from the entry's call.
        {"entry", false, {"--play", "2"}, 2, spin},
        {"update", true, {"--play", "2"}, 2, "at HotUpdateScripts."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stuck) + (c.jit ? " jit " : " interpreter ") + c.limit.front());
        base::RemoveAll(folder / "device");
        std::vector<std::string> extra = {"--ui", "headless"};
        extra.insert(extra.end(), c.limit.begin(), c.limit.end());
        if (c.jit) extra.push_back("--jit");
        settings.environment.push_back({"STUCK", c.stuck});
        const auto start = Clock::now();
        CommandResult result = RunRovane(Run(extra), settings);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        settings.environment.pop_back();
        EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
        // Reported once, about a second after the call began.
        const std::string report = "error: The game's script has not returned for 1.";
        EXPECT_NE(result.out.find(report), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find(report), result.out.rfind(report)) << result.out;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find("rovane: run: the game's script has not returned for "), std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("(the run's time is up): " + c.where), std::string::npos) << result.err;
        if (!c.jit) {
            EXPECT_NE(result.out.find("error: The game's script was stopped where it ran:\n"
                                      "  System.Threading.ThreadAbortException"),
                      std::string::npos)
                << result.out;
        }
        // The start-up (a download, a scene) comes first: well within the limit plus a few seconds.
        EXPECT_LT(took, c.seconds + 10) << result.err;
    }
}

TEST_F(RunWatchdogTest, AQuitFromTheTerminalEndsARunWhoseScriptDoesNotReturn) {
    std::string binary = rovane::test_support::RovaneBinary();
    std::vector<std::string> arguments = Run({"--ui", "terminal", "--seconds", "300"});
    arguments.insert(arguments.begin(), binary);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int master = -1;
    winsize size{30, 100, 0, 0};
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::chdir(folder.Path().c_str()) != 0) ::_exit(126);
        ::unsetenv("ROVANE_HOTFIX_KEY");
        ::setenv("STUCK", "update", 1);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // "q" now and then until the run ends: it counts once the script is stuck.
    std::string screen;
    int status = 0;
    pid_t done = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(90);
    for (auto next = Clock::now(); done == 0 && Clock::now() < deadline;) {
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) screen.append(buffer, static_cast<size_t>(n));
        if (Clock::now() >= next && screen.find("the game starts") != std::string::npos) {
            if (::write(master, "q", 1) != 1) break;
            next = Clock::now() + std::chrono::milliseconds(200);
        }
        done = ::waitpid(child, &status, WNOHANG);
        if (n <= 0) ::usleep(5000);
    }
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    for (char buffer[4096];;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        screen.append(buffer, static_cast<size_t>(n));
    }
    ::close(master);
    ASSERT_EQ(done, child) << "the run did not end\n" << screen;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(screen.find("the game's script has not returned for"), std::string::npos) << screen;
    EXPECT_NE(screen.find("(the player quit): at HotUpdateScripts.Program.Spin ()"), std::string::npos)
        << screen;
    // The terminal is given back before the line.
    EXPECT_LT(screen.rfind("\x1b[?1049l"), screen.find("(the player quit)")) << screen;
}

}  // namespace

}  // namespace rovane::app
