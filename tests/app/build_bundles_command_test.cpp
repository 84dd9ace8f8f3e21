/*
 * Runs the real build-bundles verb twice on one project: first as written, which must pack, then
 * with a link to a file outside it, which must be refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/files.h"
#include "tests/support/command_runner.h"
#include "tests/support/content_project.h"

namespace rovane::app {

namespace {

using rovane::test_support::RunRovane;

TEST(BuildBundlesCommandTest, PacksAProjectAndRefusesALinkOutOfIt) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder;
    rovane::test_support::WriteContentProject(folder / "project");
    auto built = RunRovane({"build-bundles", folder / "project", folder / "out"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    EXPECT_NE(built.out.find("manifest.bundle\n"), std::string::npos) << built.out;

    const std::string link = folder / "project/Assets/HotUpdateResources/TextAsset/passwd.txt";
    // The target exists, so the refusal comes from where the link leads and not from a broken
    // link.
    std::filesystem::create_symlink("/etc/passwd", link);
    auto refused = RunRovane({"build-bundles", folder / "project", folder / "refused"});
    EXPECT_EQ(refused.exitCode, 1);
    // One line break means one line of error, with no second message after it.
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_NE(refused.err.find(link + " is a symbolic link that leads out of the project"), std::string::npos)
        << refused.err;
    // The refused run has a folder of its own, so the first run's manifest cannot be mistaken for
    // its output.
    EXPECT_FALSE(base::FileExists(folder / "refused/manifest.bundle"));
}

}  // namespace

}  // namespace rovane::app
