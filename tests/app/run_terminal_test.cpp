// `rovane run --ui terminal` on a pseudo-terminal, as a developer sees it:
// the game's log lines show in the full-screen view while it plays, and
// Ctrl+X ends the run with a line that says the user quit ("q" is the game's
// key in its scene).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/files.h"
#include "tests/support/command_runner.h"
#include "tools/server/download_server.h"

namespace rovane::app {

namespace {

using rovane::test_support::RunRovane;
using rovane::test_support::RunSettings;

class RunTerminalTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        if (master >= 0) ::close(master);
    }

    // Reads what the terminal shows until it holds `text` or the time is up.
    bool ReadUntil(const std::string& text, std::chrono::seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        char buffer[4096];
        while (screen.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                screen.append(buffer, static_cast<size_t>(n));
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                break;  // the child closed the terminal
            } else {
                ::usleep(5000);
            }
        }
        return screen.find(text) != std::string::npos;
    }

    int master = -1;
    pid_t child = -1;
    std::string screen;
};

TEST_F(RunTerminalTest, TheGamesLinesShowWhileItPlaysAndCtrlXSaysTheUserQuit) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder{"rovane-run-terminal"};
    RunSettings settings;
    settings.folder = folder.Path();
    ASSERT_EQ(RunRovane({"new", "game"}, settings).exitCode, 0);
    ASSERT_EQ(RunRovane({"build", "game", "--version", "1", "--out", "server"}, settings).exitCode, 0);
    tools::DownloadServer server(folder.Path() + "/server");
    server.Start();

    std::string binary = rovane::test_support::RovaneBinary();
    std::vector<std::string> arguments = {binary,      "run",    "--project",  "game",
                                          "--data",    "device", "--ui",       "terminal",
                                          "--seconds", "300",    "--base-url", server.BaseUrl() + "DLC/"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    winsize size{30, 100, 0, 0};
    child = ::forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::chdir(folder.Path().c_str()) != 0) ::_exit(126);
        ::unsetenv("ROVANE_HOTFIX_KEY");
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // The game's own log line, drawn inside the view while the run goes on.
    ASSERT_TRUE(ReadUntil("[Rovane] game: the game starts", std::chrono::seconds(90))) << screen;
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "still playing";
    // In the game's scene "q" is the game's key; Ctrl+X quits.
    ASSERT_TRUE(ReadUntil("Ctrl+X quit", std::chrono::seconds(30))) << screen;
    ASSERT_EQ(::write(master, "q", 1), 1);
    ASSERT_EQ(::write(master, "\x18", 1), 1);
    ASSERT_TRUE(ReadUntil("the user quit", std::chrono::seconds(60))) << screen;
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    child = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    server.Stop();
}

}  // namespace

}  // namespace rovane::app
