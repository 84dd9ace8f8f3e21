// Runs the built `rovane serve` as a developer would: it serves a folder with
// byte ranges until SIGTERM or SIGINT and then exits 0; a missing folder is a
// failure with one line on standard error.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "tests/support/nginx_server.h"

// Starts the real program as a child process, talks to it over HTTP and judges it by its exit
// code. The tests with a running server follow one order: pick a port, Spawn, WaitUntilServing,
// requests, a signal, then ExitCode, which also reaps the child. The usage test skips the
// requests, since that child must end by itself, and the last test goes through a shell to capture
// the printed text.
extern char** environ;

namespace rovane::app {

namespace {

const std::string ROVANE = std::string(ROVANE_BINARY_DIR) + "/rovane";

// Takes the strings by value because argv needs writable pointers into them, closed by a null
// pointer. The first argument is used as the path as it stands, without a PATH search. Returns -1
// if no child was started; otherwise the caller has to reap it.
pid_t Spawn(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Blocks until the child ends. Death by a signal gives -1, so a server killed by SIGTERM is not
// mistaken for one that handled it and exited 0.
int ExitCode(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits for the child to accept connections (or to die): a condition with a
// deadline, not a guessed delay.
bool WaitUntilServing(pid_t pid, int port) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (rovane::test_support::Accepts(port)) return true;
        // With WNOHANG the result is 0 while the child runs and its pid once it has ended. That
        // call reaps it, so ExitCode must not follow a false from here.
        if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The parameter is the number of the signal that stops the server.
class ServeCommandTest : public ::testing::TestWithParam<int> {};

TEST_P(ServeCommandTest, ServesRangesUntilAStopSignal) {
    ASSERT_TRUE(base::FileExists(ROVANE)) << "build the rovane target first";
    base::TemporaryFolder folder;
    base::WriteFileAtomic(folder / "ver", "0123456789");
    int port = rovane::test_support::PickFreePort();
    pid_t pid =
        Spawn({ROVANE, "serve", folder.Path(), "--host", "127.0.0.1", "--port", std::to_string(port)});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntilServing(pid, port));
    {
        httplib::Client client("127.0.0.1", port);
        // An open range from offset 4 of the ten bytes leaves offsets 4 to 9, six bytes.
        auto result = client.Get("/ver", {{"Range", "bytes=4-"}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 206);
        EXPECT_EQ(result->body, "456789");
        auto missing = client.Get("/nothing");
        // A 404 is still an answer; the result is empty only when the request itself failed.
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404);
    }
    kill(pid, GetParam());
    EXPECT_EQ(ExitCode(pid), 0);
    EXPECT_FALSE(rovane::test_support::Accepts(port));
}

INSTANTIATE_TEST_SUITE_P(Signals, ServeCommandTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "Terminate" : "Interrupt"; });

TEST(ServeCommandRateTest, ALimitedServerStillAnswersExactly) {
    ASSERT_TRUE(base::FileExists(ROVANE)) << "build the rovane target first";
    base::TemporaryFolder folder;
    std::string bytes(40000, '\0');
    // i * 7 alone would repeat every 256 bytes. The added i >> 8 moves each block on by one:
    // offset 0 holds 0 and offset 256 holds 1, so a piece served from the wrong block shows up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 8));
    base::WriteFileAtomic(folder / "res", bytes);
    int port = rovane::test_support::PickFreePort();
    pid_t pid = Spawn({ROVANE, "serve", folder.Path(), "--port", std::to_string(port), "--rate", "4000000"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntilServing(pid, port));
    {
        httplib::Client client("127.0.0.1", port);
        auto whole = client.Get("/res");
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->status, 200);
        EXPECT_EQ(whole->body, bytes);
        auto tail = client.Get("/res", {{"Range", "bytes=12345-"}});
        ASSERT_TRUE(tail);
        EXPECT_EQ(tail->status, 206);
        // The tail is 40000 - 12345 = 27655 bytes.
        EXPECT_EQ(tail->body, bytes.substr(12345));
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(ExitCode(pid), 0);
}

TEST(ServeCommandRateTest, ARateThatIsNotACountIsAUsageError) {
    ASSERT_TRUE(base::FileExists(ROVANE)) << "build the rovane target first";
    base::TemporaryFolder folder;
    // The last value starts like a number, so a parser that stops at the first bad character would
    // let it through.
    for (const char* rate : {"-1", "fast", "1.5e"}) {
        pid_t pid = Spawn({ROVANE, "serve", folder.Path(), "--port", "0", "--rate", rate});
        ASSERT_GT(pid, 0);
        // This waits without a deadline, so an accepted rate would leave the server running and
        // the test hanging.
        EXPECT_EQ(ExitCode(pid), 2) << rate;
    }
}

TEST(ServeCommandFailureTest, AMissingFolderFailsWithOneLine) {
    ASSERT_TRUE(base::FileExists(ROVANE)) << "build the rovane target first";
    base::TemporaryFolder folder;
    // Standard error is merged into the pipe, so the exact comparison below also proves that
    // nothing else was printed on either stream.
    std::string command = ROVANE + " serve '" + folder.Path() + "/absent' --port 0 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int status = pclose(pipe);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_EQ(output, "rovane: No folder to serve: " + folder.Path() + "/absent\n");
}

}  // namespace

}  // namespace rovane::app
