/*
 * Checks that a group of digests fed in one pass gives the same results however the bytes are cut
 * up, and whether they come from memory or from a file. Each test drives a ContentDigests through
 * Update or UpdateFromFile, then reads back the checksum and the byte count. A small digest
 * defined here joins one pass to show that added digests see the same bytes and are cleared by the
 * same Reset.
 */
#include "formats/content_digests.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/files.h"
#include "formats/utility.h"

namespace rovane::formats {

namespace {

using formats::ContentDigest;
using formats::ContentDigests;
using formats::Crc32Digest;
using formats::Utility;

const uint8_t* Data(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

// A second digest that joins the pass: the bytes it saw, as text.
class Recorder final : public ContentDigest {
  public:
    std::string_view Kind() const override { return "recorder"; }
    // Appends, so the text spans every Update since the last Reset.
    void Update(const uint8_t* data, size_t size) override {
        seen.append(reinterpret_cast<const char*>(data), size);
    }
    std::string Text() const override { return seen; }
    void Reset() override { seen.clear(); }
    std::string seen;
};

TEST(ContentDigestsTest, PiecesHashLikeTheWhole) {
    const std::string bytes = "The quick brown fox jumps over the lazy dog";
    // The end values make one piece empty: split 43 leaves 0 bytes for the second Update.
    for (size_t split : {size_t(0), size_t(1), size_t(20), bytes.size()}) {
        ContentDigests digests;
        digests.Update(Data(bytes), split);
        digests.Update(Data(bytes) + split, bytes.size() - split);
        EXPECT_EQ(digests.Crc32().Text(), "414fa339") << split;
        EXPECT_EQ(digests.Bytes(), static_cast<int64_t>(bytes.size()));
    }
    ContentDigests empty;
    EXPECT_EQ(empty.Crc32().Text(), "00000000");
    EXPECT_EQ(empty.Find(Crc32Digest::KIND), &empty.Crc32());
    EXPECT_EQ(empty.Find("sha256"), nullptr);
}

TEST(ContentDigestsTest, AnAddedDigestRidesOnTheSamePassAndResetsWithIt) {
    ContentDigests digests;
    digests.Add(std::make_unique<Recorder>());
    digests.Update(Data("abc"), 3);
    // The pointer is used again after Reset, which must therefore clear the digest in place and
    // not replace it.
    const ContentDigest* recorder = digests.Find("recorder");
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->Text(), "abc");
    EXPECT_EQ(digests.Crc32().Text(), "352441c2");
    digests.Reset();
    EXPECT_EQ(recorder->Text(), "");
    EXPECT_EQ(digests.Bytes(), 0);
    EXPECT_EQ(digests.Crc32().Text(), "00000000");
}

TEST(ContentDigestsTest, APrefixFromAFileThenTheRestAsItArrives) {
    base::TemporaryFolder folder;
    const std::string bytes(3 << 20, 'r');
    base::WriteFileAtomic(folder / "partial", bytes.substr(0, 1000000));
    struct Case {
        // Asking for more than the file holds feeds only what is there: 5000000 asked of 1000000
        // bytes gives 1000000.
        int64_t asked;
        int64_t fed;
    } cases[] = {{0, 0}, {1, 1}, {1000000, 1000000}, {5000000, 1000000}};
    for (const auto& c : cases) {
        ContentDigests digests;
        EXPECT_EQ(digests.UpdateFromFile(folder / "partial", c.asked), c.fed) << c.asked;
        EXPECT_EQ(digests.Bytes(), c.fed);
        // The rest starts at the count fed, not the count asked, which may lie past the end of the
        // bytes.
        digests.Update(Data(bytes) + c.fed, bytes.size() - size_t(c.fed));
        EXPECT_EQ(digests.Crc32().Text(), Utility::GetCRC32Hash(std::string_view(bytes))) << c.asked;
    }
    ContentDigests digests;
    EXPECT_THROW(digests.UpdateFromFile(folder / "missing", 10), std::system_error);
    EXPECT_EQ(digests.UpdateFromFile(folder / "missing", 0), 0);
}

}  // namespace

}  // namespace rovane::formats
