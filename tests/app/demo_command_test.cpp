// `rovane demo` in a child process on a temporary output folder: the first
// run updates the fresh device folder, showing the download as it happens,
// and starts the game, which the demo's input timeline plays (coins
// collected, the goal reached, the best score saved); the second finds
// everything current, downloads nothing and starts with the best score
// kept; --fresh starts over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "base/files.h"
#include "base/utf8.h"
#include "tests/support/command_runner.h"

namespace rovane::app {

namespace {

using rovane::test_support::CommandResult;
using rovane::test_support::RunRovane;

TEST(DemoCommandTest, UpdatesOnceThenFindsEverythingCurrent) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder{"rovane-demo-test"};
    const std::vector<std::string> demo = {"demo", "--out", folder.Path(), "--port", "0", "--seconds", "0.2"};

    // The first run plays the whole timeline (the default play time).
    CommandResult first = RunRovane({"demo", "--out", folder.Path(), "--port", "0"});
    ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
    EXPECT_EQ(first.err, "");
    // Every message of the launcher is written, in order, also those that it
    // replaces within one frame; the paced server makes the download last a
    // few speed samples.
    size_t at = 0;
    for (const char* expected : {"demo: device folder",
                                 "(fresh)",
                                 "Version: v1.0.0 res-1",
                                 "Copying files ",
                                 "Obtaining version information...",
                                 "Checking the version information...",
                                 "\ndownloading...",
                                 "MB, speed：",
                                 "\n[##",
                                 "Update complete",
                                 "Version: v1.0.0res2",
                                 "Initializing",
                                 "Loading the game scene",
                                 "[Rovane] HotUpdateScripts: RunGame",
                                 "Rovane demo: Coin Run, second edition",
                                 "[Rovane] Coin Run: best score 0",
                                 "[Rovane] Coin Run: Coin1 collected",
                                 "[Rovane] HotUpdateScripts: Runner reached Goal with score ",
                                 "[Rovane] Coin Run: a new best score, ",
                                 "demo: downloaded 6 files",
                                 "demo: finished"}) {
        const size_t found = first.out.find(expected, at);
        ASSERT_NE(found, std::string::npos) << expected << " after offset " << at << "\n" << first.out;
        at = found;
    }
    EXPECT_NE(first.out.find("assets_hotupdateresources_other.bundle"), std::string::npos) << first.out;
    // The key stays in the output folder, readable by the owner only, and is never printed.
    auto key = base::ReadFile(folder.Path() + "/hotfix.key");
    ASSERT_TRUE(key);
    EXPECT_EQ(
        std::filesystem::status(folder.Path() + "/hotfix.key").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(first.out.find(base::Trim(*key)), std::string::npos);

    CommandResult second = RunRovane(demo);
    ASSERT_EQ(second.exitCode, 0) << second.err << second.out;
    EXPECT_NE(second.out.find("kept from the last run"), std::string::npos);
    EXPECT_NE(second.out.find("demo: downloaded nothing"), std::string::npos) << second.out;
    EXPECT_EQ(second.out.find("Copying files"), std::string::npos) << "the shipped version is older";
    EXPECT_NE(second.out.find("[Rovane] HotUpdateScripts: RunGame"), std::string::npos);
    // The saves outlive the run: the best score comes back.
    EXPECT_EQ(second.out.find("[Rovane] Coin Run: best score 0"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("[Rovane] Coin Run: best score "), std::string::npos) << second.out;
    EXPECT_EQ(base::ReadFile(folder.Path() + "/hotfix.key"), key) << "the key is made once";

    std::vector<std::string> fresh = demo;
    fresh.insert(fresh.end(), {"--fresh", "--rate", "0"});
    CommandResult third = RunRovane(fresh);
    ASSERT_EQ(third.exitCode, 0) << third.err << third.out;
    EXPECT_NE(third.out.find("(fresh)"), std::string::npos);
    EXPECT_EQ(third.out.find("KiB/s per connection"), std::string::npos) << "--rate 0 is no limit";
    EXPECT_NE(third.out.find("Update complete"), std::string::npos) << third.out;
    EXPECT_NE(third.out.find("demo: downloaded 6 files"), std::string::npos) << third.out;
}

TEST(DemoCommandTest, MissingSamplesFailWithOneLine) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder{"rovane-demo-test"};
    CommandResult result =
        RunRovane({"demo", "--out", folder.Path(), "--port", "0", "--samples", folder.Path() + "/nowhere"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("nowhere"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

}  // namespace

}  // namespace rovane::app
