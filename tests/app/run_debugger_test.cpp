// `rovane run --debug-port`: the script debugger of a project run, in both
// script modes. A client on Mono's soft debugger library (managed/debug_client)
// attaches to a game held by --debug-wait, stops at a breakpoint on a line of
// a behaviour's Update with the right values of a local and a field, steps one
// line, stops where an exception is thrown, resumes and detaches, and the game
// goes on. The port is bound to the loopback address only, whatever address
// was asked for; runs that are neither development nor project runs refuse it
// unless --debug-any.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/format.h"
#include "tests/app/project_run_fixture.h"

namespace rovane::app {

namespace {

using rovane::test_support::BackgroundRovane;
using rovane::test_support::RunRovane;

// Line 12 counts; line 13 is the next; line 16 throws once, at the seventh frame.
constexpr const char* COUNTER = R"cs(using System;
using Rovane.Core;
using Rovane.Engine;
namespace HotUpdateScripts
{
    public class Counter : Behaviour
    {
        public int count;
        void Update()
        {
            int doubled = count * 2;
            count++;
            if (count % 5 == 0) Log.Print("count " + count + " doubled " + doubled);
            if (count == 7)
            {
                try { throw new InvalidOperationException("seven"); } catch (InvalidOperationException) { }
            }
        }
    }
}
)cs";

// A port nothing listens on now (the system's choice for port 0).
int FreePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

// The local addresses of the sockets listening on `port` (hexadecimal, as
// /proc/net/tcp and tcp6 write them).
std::vector<std::string> Listeners(int port) {
    std::vector<std::string> found;
    const std::string wanted = base::Format(":{0:X4}", port);
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream lines(table);
        std::string line;
        std::getline(lines, line);  // the heading
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == wanted) {
                found.push_back(local.substr(0, local.size() - 5));
            }
        }
    }
    return found;
}

bool WaitForListener(int port) {
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
        if (!Listeners(port).empty()) return true;
    }
    return false;
}

struct ClientResult {
    int exitCode = -1;
    std::string output;
};

// The debugger client, with a time limit against hanging.
ClientResult RunClient(const std::vector<std::string>& arguments) {
    std::string command = "timeout 120 mono '" + std::string(ROVANE_BINARY_DIR) + "/managed/DebugClient.exe'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    ClientResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, read);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class RunDebuggerTest : public app::project_run::ProjectRunTest {
  protected:
    void SetUp() override {
        ProjectRunTest::SetUp();
        Publish(COUNTER);
    }
};

TEST_P(RunDebuggerTest, ADebuggerStopsStepsAndSeesTheScriptsValues) {
    const int port = FreePort();
    BackgroundRovane game(RunCommand({"--debug-port", std::to_string(port), "--debug-wait"}), settings);
    ASSERT_TRUE(WaitForListener(port)) << game.Output();
    // Held before its entry until the debugger is there.
    EXPECT_EQ(game.Output().find("the game starts"), std::string::npos) << game.Output();

    ClientResult client =
        RunClient({std::to_string(port), "Scripts/Counter.cs", "12", "doubled", "count", "3"});
    EXPECT_EQ(client.exitCode, 0) << client.output;
    // Symbols came with the assembly from memory: files and lines are known.
    EXPECT_NE(
        client.output.find("breakpoint at game/Scripts/Counter.cs:12 in HotUpdateScripts.Counter.Update\n"),
        std::string::npos)
        << client.output;
    // The third pass: the field holds 2, the local twice that.
    EXPECT_NE(client.output.find("hit 3 at line 12: local doubled = 4, field count = 2\n"), std::string::npos)
        << client.output;
    EXPECT_NE(client.output.find("stepped to line 13\n"), std::string::npos) << client.output;
    EXPECT_NE(client.output.find("exception System.InvalidOperationException thrown at line 16 in Update\n"),
              std::string::npos)
        << client.output;
    EXPECT_NE(client.output.find("detached\n"), std::string::npos) << client.output;

    // The game goes on after the debugger left.
    WaitAfter(game, 0, "[Rovane] count 20 doubled 38");
    EXPECT_NE(game.Output().find("[Rovane] game: the game starts"), std::string::npos);
    game.Stop();
}

TEST_P(RunDebuggerTest, TheDebuggerListensOnTheLoopbackAddressOnly) {
    const int port = FreePort();
    BackgroundRovane game(RunCommand({"--debug-port", base::Format("0.0.0.0:{0}", port)}), settings);
    WaitAfter(game, 0, "[Rovane] count 5 ");
    ASSERT_TRUE(WaitForListener(port)) << game.Output();
    EXPECT_EQ(Listeners(port), std::vector<std::string>{"0100007F"});
    EXPECT_NE(game.Output().find("listens on 127.0.0.1 only, not on 0.0.0.0"), std::string::npos)
        << game.Output();
    game.Stop();
}

INSTANTIATE_TEST_SUITE_P(BothScriptModes, RunDebuggerTest, ::testing::Values("interpreter", "jit"));

struct Refusal {
    std::vector<std::string> arguments;
    const char* why;
};

class RunDebuggerRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RunDebuggerRefusalTest, IsAUsageError) {
    const Refusal& refusal = GetParam();
    rovane::test_support::CommandResult result = RunRovane(refusal.arguments);
    EXPECT_EQ(result.exitCode, 2) << result.out << result.err;
    EXPECT_NE((result.out + result.err).find(refusal.why), std::string::npos) << result.out << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunDebuggerRefusalTest,
    ::testing::Values(Refusal{{"run", "--debug-port", "5000"}, "--debug-any allows it"},
                      Refusal{{"run", "--development", "--debug-port", "65536"}, "is no debugger port"},
                      Refusal{{"run", "--development", "--debug-wait"}, "--debug-wait requires --debug-port"},
                      Refusal{{"run", "--watch"}, "--watch requires --project"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace

}  // namespace rovane::app
