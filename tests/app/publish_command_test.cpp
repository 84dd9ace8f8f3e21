#include <gtest/gtest.h>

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
