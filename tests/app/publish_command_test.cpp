#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "base/files.h"
#include "tests/support/command_runner.h"
#include "tests/support/data_file_fixture.h"

namespace {

using testing_support::PackedFile;
using testing_support::ReadBytes;
using testing_support::RunRovane;
using testing_support::WriteBytes;

TEST(PublishCommandTest, PublishesEveryFileSortedWithRelativeNames) {
    ASSERT_TRUE(base::FileExists(testing_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder;
    PackedFile zeta{"zeta.bundle", "z"};
    PackedFile alpha{"Alpha.bundle", testing_support::RandomContent(100000, 2)};
    PackedFile nested{"dir/sub/n.bundle", "nested"};
    PackedFile upper{"dir/B.bundle", "b"};
    for (const auto& file : {zeta, alpha, nested, upper}) WriteBytes(folder / file.name, file.content);
    // An earlier publish's files are not published again.
    WriteBytes(folder / "ver", "old ver");
    WriteBytes(folder / "res", "old res");

    auto result = RunRovane({"publish", folder.Path(), "--version", "5"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string res = ReadBytes(folder / "res");
    EXPECT_EQ(res, testing_support::DataFileImage({alpha, upper, nested, zeta}));
    EXPECT_EQ(ReadBytes(folder / "ver"),
              testing_support::VersionFileImage(5, {PackedFile{"res", res}, alpha, upper, nested, zeta}));
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// A publish into a live server folder that fails must leave the published
// "ver" and "res" exactly as they were, and nothing of its own beside them.
TEST(PublishCommandTest, AFailedPublishLeavesThePublishedFilesAsTheyWere) {
    ASSERT_TRUE(base::FileExists(testing_support::RovaneBinary())) << "build the rovane target first";
    struct Case {
        const char* what;
        std::string badName;  // a file that makes the publish fail
        std::string cause;
    };
    const Case cases[] = {
        {"a name that is not UTF-8", "bad\xff\xfe.bundle", "is not UTF-8"},
        {"a nested name that is not UTF-8", "dir/\xc3(.bundle", "is not UTF-8"},
    };
    for (const Case& c : cases) {
        base::TemporaryFolder folder;
        WriteBytes(folder / "a.bundle", "first");
        WriteBytes(folder / "b.bundle", testing_support::RandomContent(5000, 3));
        ASSERT_EQ(RunRovane({"publish", folder.Path(), "--version", "3"}).exitCode, 0);
        const std::string ver = ReadBytes(folder / "ver");
        const std::string res = ReadBytes(folder / "res");
        const auto before = Entries(folder.Path());

        WriteBytes(folder / c.badName, "new content");
        WriteBytes(folder / "a.bundle", "changed");
        auto result = RunRovane({"publish", folder.Path(), "--version", "4"});
        EXPECT_EQ(result.exitCode, 1) << c.what;
        EXPECT_NE(result.err.find(c.cause), std::string::npos) << c.what << ": " << result.err;
        EXPECT_EQ(ReadBytes(folder / "ver"), ver) << c.what;
        EXPECT_EQ(ReadBytes(folder / "res"), res) << c.what;
        auto after = Entries(folder.Path());
        after.erase(c.badName.substr(0, c.badName.find('/')));
        EXPECT_EQ(after, before) << c.what;
    }
}

// A link that stays inside the folder is published under its own name; one
// that leads out of it (to any file the publisher can read) is refused.
TEST(PublishCommandTest, LinksOutOfTheFolderAreRefusedAndLinksInsideKept) {
    ASSERT_TRUE(base::FileExists(testing_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder outside;
    WriteBytes(outside / "secret", "outside the folder");
    struct Case {
        const char* what;
        std::string target;
        bool refused;
    };
    const Case cases[] = {
        {"a file beside the link", "a.bundle", false},
        {"a file in a sub-folder", "dir/inner.bundle", false},
        {"a file outside", outside / "secret", true},
        {"a relative way out", "../" + std::filesystem::path(outside.Path()).filename().string() + "/secret", true},
        {"a system file", "/etc/passwd", true},
    };
    for (const Case& c : cases) {
        base::TemporaryFolder root;
        const std::string folder = root / "dir-to-publish";
        WriteBytes(folder + "/a.bundle", "a");
        WriteBytes(folder + "/dir/inner.bundle", "inner");
        std::filesystem::create_symlink(c.target, folder + "/link.bundle");
        if (std::string(c.what) == "a relative way out") {
            // The way out leads to a copy of the secret beside the folder.
            WriteBytes(root / std::filesystem::path(outside.Path()).filename().string() + "/secret", "outside");
        }
        auto result = RunRovane({"publish", folder, "--version", "1"});
        if (c.refused) {
            EXPECT_EQ(result.exitCode, 1) << c.what;
            EXPECT_NE(result.err.find("'link.bundle' in '" + folder + "' is a symbolic link that leads out of the folder"),
                      std::string::npos)
                << c.what << ": " << result.err;
            EXPECT_FALSE(base::FileExists(folder + "/ver")) << c.what;
            EXPECT_FALSE(base::FileExists(folder + "/res")) << c.what;
            continue;
        }
        ASSERT_EQ(result.exitCode, 0) << c.what << ": " << result.err;
        PackedFile a{"a.bundle", "a"};
        PackedFile inner{"dir/inner.bundle", "inner"};
        PackedFile link{"link.bundle", ReadBytes(folder + "/" + c.target)};
        EXPECT_EQ(ReadBytes(folder + "/res"), testing_support::DataFileImage({a, inner, link})) << c.what;
    }
}

TEST(PublishCommandTest, FailuresAndUsage) {
    ASSERT_TRUE(base::FileExists(testing_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder;
    auto missing = RunRovane({"publish", folder / "none", "--version", "1"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("none"), std::string::npos);
    EXPECT_EQ(RunRovane({"publish", folder.Path()}).exitCode, 2);
    EXPECT_EQ(RunRovane({"publish", folder.Path(), "--version", "many"}).exitCode, 2);
}

}  // namespace
