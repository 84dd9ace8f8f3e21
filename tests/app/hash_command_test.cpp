#include <gtest/gtest.h>

#include <algorithm>

#include "base/files.h"
#include "tests/support/command_runner.h"
#include "tests/support/data_file_fixture.h"

namespace {

using testing_support::RunRovane;

TEST(HashCommandTest, PrintsHashAndNamePerFileInOrder) {
    ASSERT_TRUE(base::FileExists(testing_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder;
    std::string big = testing_support::RandomContent(3 << 20, 11);
    testing_support::WriteBytes(folder / "abc", "abc");
    testing_support::WriteBytes(folder / "big", big);
    testing_support::WriteBytes(folder / "empty", "");
    auto result = RunRovane({"hash", folder / "abc", folder / "big", folder / "empty"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "352441c2  " + (folder / "abc") + "\n" + testing_support::ReferenceHash(big) + "  " +
                              (folder / "big") + "\n00000000  " + (folder / "empty") + "\n");
    EXPECT_EQ(result.err, "");
}

TEST(HashCommandTest, FailuresAndUsage) {
    ASSERT_TRUE(base::FileExists(testing_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder;
    auto missing = RunRovane({"hash", folder / "missing"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
    EXPECT_NE(missing.err.find(folder / "missing"), std::string::npos) << missing.err;
    EXPECT_EQ(RunRovane({"hash", folder.Path()}).exitCode, 1);
    EXPECT_EQ(RunRovane({"hash"}).exitCode, 2);
}

}  // namespace
