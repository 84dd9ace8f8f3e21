// `rovane keygen`: a key pair a publisher signs with and launchers trust,
// the private half readable by its owner only, never replaced, never printed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/files.h"
#include "formats/trusted_key.h"
#include "tests/support/command_runner.h"
#include "tools/publish/signing_key.h"

namespace rovane::app {

namespace {

using rovane::test_support::CommandResult;
using rovane::test_support::RunRovane;

TEST(KeygenCommandTest, WritesAPairThatSignsAndVerifiesAndNeverReplacesIt) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder;
    CommandResult made = RunRovane({"keygen", "--out", folder / "release"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_NE(made.out.find("release.key"), std::string::npos) << made.out;
    EXPECT_EQ(made.out.find("PRIVATE KEY"), std::string::npos) << "the key text is never printed";
    struct stat key {};
    ASSERT_EQ(::stat((folder / "release.key").c_str(), &key), 0);
    // The mask drops the file type bits that st_mode also holds. What is left must be exactly
    // 0600: read and write for the owner, nothing for group or others.
    EXPECT_EQ(key.st_mode & 0777, 0600u);
    auto signer = tools::SigningKey::LoadFile(folder / "release.key");
    auto trusted = formats::TrustedKey::LoadFile(folder / "release.pub");
    // The two files are loaded apart, so a signature made with one and accepted by the other shows
    // that they belong to one pair.
    EXPECT_TRUE(trusted.Verify("x", signer.Sign("x")));
    EXPECT_NE(made.out.find(trusted.Fingerprint()), std::string::npos);

    // The key's bytes are kept, because the exit code alone would not show whether the second run
    // had rewritten the file.
    const std::string before = *base::ReadFile(folder / "release.key");
    CommandResult again = RunRovane({"keygen", "--out", folder / "release"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;
    EXPECT_EQ(*base::ReadFile(folder / "release.key"), before);
    // Only the public half there: refused as well, nothing written.
    base::WriteFileAtomic(folder / "half.pub", *base::ReadFile(folder / "release.pub"));
    EXPECT_EQ(RunRovane({"keygen", "--out", folder / "half"}).exitCode, 1);
    EXPECT_FALSE(base::FileExists(folder / "half.key"));
    // Without --out the command line itself is wrong, which exits with 2. A complete command that
    // cannot do its work exits with 1.
    EXPECT_EQ(RunRovane({"keygen"}).exitCode, 2);
    // The folders none/deeper do not exist, and keygen has to fail there.
    EXPECT_EQ(RunRovane({"keygen", "--out", folder / "none/deeper/k"}).exitCode, 1);
}

}  // namespace

}  // namespace rovane::app
