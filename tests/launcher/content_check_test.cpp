#include "launcher/content_check.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "base/files.h"
#include "formats/sha256.h"
#include "formats/utility.h"

namespace rovane::launcher {

namespace {

using formats::Sha256;
using formats::Utility;
using launcher::ContentCheck;

std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class ContentCheckTest : public ::testing::Test {
  protected:
    base::TemporaryFolder folder;
    std::string path = folder / "temporary";
    std::string content = std::string(300000, 'c') + "the end";
};

// Both digests come from the one pass over the bytes: the file is not read
// (it is gone by the time the check runs).
TEST_F(ContentCheckTest, FedBytesAreCheckedWithoutReadingTheFile) {
    base::WriteFileAtomic(path, content.substr(0, 1000));
    ContentCheck check;
    check.sha256 = Sha256::Of(content);
    check.Begin(path, 1000);
    check.Feed(Bytes(content).subspan(1000));
    std::filesystem::remove(path);
    EXPECT_EQ(check.Crc32Text(path, int64_t(content.size())), Utility::GetCRC32Hash(Bytes(content)));
    EXPECT_EQ(check.Verify("a.bin", path, int64_t(content.size())), std::nullopt);
}

// A file of another length than what was fed (it changed, or it was complete
// before any transfer) is judged by its own bytes, read once.
TEST_F(ContentCheckTest, AFileOfAnotherLengthIsReadForEveryDigest) {
    const std::string other = content + "more";
    base::WriteFileAtomic(path, other);
    ContentCheck check;
    check.sha256 = Sha256::Of(content);
    check.Begin(path, 0);
    check.Feed(Bytes(content));
    EXPECT_EQ(check.Crc32Text(path, int64_t(other.size())), Utility::GetCRC32Hash(Bytes(other)));
    auto why = check.Verify("a.bin", path, int64_t(other.size()));
    ASSERT_TRUE(why.has_value());
    EXPECT_EQ(*why, "Download File SHA-256 Exception: a.bin is not the signed file (SHA-256 " +
                        Sha256::Of(other) + ", signed " + Sha256::Of(content) + ")");
}

TEST_F(ContentCheckTest, WithoutASignedDigestOnlyTheContentHashIsMade) {
    ContentCheck check;
    EXPECT_FALSE(check.active());
    check.Begin(path, 0);
    check.Feed(Bytes(content));
    EXPECT_EQ(check.Verify("a.bin", path, int64_t(content.size())), std::nullopt);
    EXPECT_EQ(check.Crc32Text(path, int64_t(content.size())), Utility::GetCRC32Hash(Bytes(content)));
    // An upper-case signed digest matches.
    ContentCheck upper;
    upper.sha256 = Sha256::Of(content);
    for (auto& c : upper.sha256) c = char(std::toupper(static_cast<unsigned char>(c)));
    upper.Begin(path, 0);
    upper.Feed(Bytes(content));
    EXPECT_EQ(upper.Verify("a.bin", path, int64_t(content.size())), std::nullopt);
}

TEST_F(ContentCheckTest, AHeldPrefixThatCannotBeReadIsAnError) {
    ContentCheck check;
    EXPECT_THROW(check.Begin(folder / "missing", 10), std::system_error);
}

}  // namespace

}  // namespace rovane::launcher
