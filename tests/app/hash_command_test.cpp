/*
 * Runs the built `rovane hash` on small files made in a temporary folder and compares its exit
 * code and both output streams. A good file gives one line, the hash, two spaces and the path as
 * it was passed; a failure gives one line on standard error and exit 1, and a call without paths
 * exits 2. Each test makes its own folder, so they can run in any order.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "base/files.h"
#include "tests/support/command_runner.h"
#include "tests/support/data_file_fixture.h"

namespace rovane::app {

namespace {

using rovane::test_support::RunRovane;

TEST(HashCommandTest, PrintsHashAndNamePerFileInOrder) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder;
    // 3 MiB of content, so the hash is also checked on a file far larger than the other two; its
    // expected value comes from the test support's own reference.
    std::string big = rovane::test_support::RandomContent(3 << 20, 11);
    rovane::test_support::WriteBytes(folder / "abc", "abc");
    rovane::test_support::WriteBytes(folder / "big", big);
    rovane::test_support::WriteBytes(folder / "empty", "");
    auto result = RunRovane({"hash", folder / "abc", folder / "big", folder / "empty"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The whole output is compared at once, which fixes the order of the arguments, the separator
    // and the eight digits: the empty file's hash keeps its leading zeros.
    EXPECT_EQ(result.out, "352441c2  " + (folder / "abc") + "\n" + rovane::test_support::ReferenceHash(big) +
                              "  " + (folder / "big") + "\n00000000  " + (folder / "empty") + "\n");
    EXPECT_EQ(result.err, "");
}

TEST(HashCommandTest, FailuresAndUsage) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder;
    auto missing = RunRovane({"hash", folder / "missing"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
    EXPECT_NE(missing.err.find(folder / "missing"), std::string::npos) << missing.err;
    // A folder exists but has no content to hash, so it counts as a failure (1), not as wrong
    // usage (2).
    EXPECT_EQ(RunRovane({"hash", folder.Path()}).exitCode, 1);
    EXPECT_EQ(RunRovane({"hash"}).exitCode, 2);
}

// Files without an end (a device that never runs dry, a FIFO nobody writes
// to) are refused at once instead of being read for ever.
TEST(HashCommandTest, RefusesWhatIsNotARegularFile) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder;
    const std::string fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    rovane::test_support::WriteBytes(folder / "abc", "abc");
    for (const std::string& path : {std::string("/dev/zero"), fifo}) {
        rovane::test_support::RunSettings settings;
        // Bounds the wait if the command does hang: opening a FIFO for reading blocks until a
        // writer comes, and /dev/zero has no end.
        settings.timeout = std::chrono::seconds(30);
        auto result = RunRovane({"hash", folder / "abc", path}, settings);
        // An assertion, not an expectation: it leaves the test at the first hang.
        ASSERT_NE(result.exitCode, -1) << path << " was read without end";
        EXPECT_EQ(result.exitCode, 1) << path;
        // The good file comes first, and its line must still be printed although the next path
        // fails.
        EXPECT_EQ(result.out, "352441c2  " + (folder / "abc") + "\n") << path;
        EXPECT_NE(result.err.find(path + "' is not a regular file"), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

}  // namespace

}  // namespace rovane::app
