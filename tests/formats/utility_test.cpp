/*
 * Checks the checksum texts and their comparison for each kind of input: bytes, text, streams and
 * files. Known values pin the CRC-32 and MD5 results, while large inputs are checked by hashing
 * the same bytes a second way. The tests share no state; those that need a file make their own
 * temporary folder.
 */
#include "formats/utility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "base/files.h"

namespace rovane::formats {

namespace {

using formats::Utility;

// The span only points into the text, so the text must outlive it.
std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(UtilityTest, ContentHashTextOfEveryInputKind) {
    std::istringstream stream("abc");
    EXPECT_EQ(Utility::GetCRC32Hash(stream), "352441c2");
    EXPECT_EQ(Utility::GetCRC32Hash(Bytes("abc")), "352441c2");
    EXPECT_EQ(Utility::GetCRC32Hash(std::string_view("abc")), "352441c2");
    EXPECT_EQ(Utility::GetCrc(Bytes("abc")), 0x352441C2u);
    // Leading zero digits are kept: CRC-32 of "a" is e8b7be43, of "hello" 3610a686.
    EXPECT_EQ(Utility::GetCRC32Hash(std::string_view("")), "00000000");
    base::TemporaryFolder folder;
    base::WriteFileAtomic(folder / "f", "hello");
    EXPECT_EQ(Utility::GetFileCRC32Hash(folder / "f"), "3610a686");
    EXPECT_THROW(Utility::GetFileCRC32Hash(folder / "missing"), std::system_error);
}

// Large files are hashed in segments on several threads and the checksums
// joined: the text must be the one of the whole file, for lengths that split
// evenly and unevenly.
TEST(UtilityTest, LargeFilesHashLikeTheirBytes) {
    base::TemporaryFolder folder;
    for (size_t length : {size_t(64) << 20, (size_t(97) << 20) + 12345}) {
        std::string bytes(length, '\0');
        // Seeding with the length and stepping a generator fills the file with varied words, so
        // segments joined in the wrong order would change the checksum. Zeros throughout would
        // hide such a mistake.
        uint64_t state = length;
        // Only whole 8-byte words are written. The second length leaves a remainder of 1, so its
        // last byte stays zero.
        for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            std::memcpy(bytes.data() + i, &state, 8);
        }
        base::WriteFileAtomic(folder / "big", bytes);
        EXPECT_EQ(Utility::GetFileCRC32Hash(folder / "big"), Utility::GetCRC32Hash(Bytes(bytes))) << length;
    }
}

TEST(UtilityTest, StreamsAreHashedFromTheirCurrentPosition) {
    std::istringstream stream("xxabc");
    // Skips the two leading letters; the hash must cover only "abc" and must not rewind the
    // stream.
    stream.seekg(2);
    EXPECT_EQ(Utility::GetCRC32Hash(stream), "352441c2");
    std::string big(3 << 20, 'q');
    std::istringstream bigStream(big);
    EXPECT_EQ(Utility::GetCRC32Hash(bigStream), Utility::GetCRC32Hash(Bytes(big)));
}

TEST(UtilityTest, Md5Texts) {
    EXPECT_EQ(Utility::GetMD5Hash(std::string_view("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Utility::GetMD5Hash(std::string_view("abc")), "900150983cd24fb0d6963f7d28e17f72");
    std::istringstream stream("abc");
    EXPECT_EQ(Utility::GetMD5Hash(stream), "900150983cd24fb0d6963f7d28e17f72");
    // Text is hashed as UTF-8 with invalid sequences as U+FFFD.
    EXPECT_EQ(Utility::GetMD5Hash(std::string_view("\xFF")),
              Utility::GetMD5Hash(std::string_view("\xEF\xBF\xBD")));
}

TEST(UtilityTest, HashTextsCompareIgnoringCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"352441C2", "352441c2", true},
        {"352441c2", "352441c2", true},
        {"352441c2", "352441c3", false},
        {"352441c2", "352441c", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        // Both functions are given the same pairs, so an 8-digit text goes to the MD5 one as well:
        // they compare texts and do not insist on a digest's length.
        EXPECT_EQ(Utility::VerifyCrc32Hash(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(Utility::VerifyMd5Hash(c.a, c.b), c.equal) << c.a << " " << c.b;
    }
}

TEST(UtilityTest, ToHashWritesLowercasePairsInOrder) {
    const uint8_t bytes[] = {0x00, 0x0F, 0xA0, 0xFF, 0x35};
    EXPECT_EQ(Utility::ToHash(bytes), "000fa0ff35");
    EXPECT_EQ(Utility::ToHash(std::span<const uint8_t>()), "");
    // The integer form pads to eight digits, most significant first.
    EXPECT_EQ(Utility::ToHash(0x0000ABCDu), "0000abcd");
}

}  // namespace

}  // namespace rovane::formats
