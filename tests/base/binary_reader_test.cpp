/*
 * Checks how binary data is decoded from memory and from files: little-endian integers,
 * length-prefixed strings, damaged input, seeking and ownership of the file descriptor. Memory
 * cases spell out their bytes or take them from BinaryWriter, while file cases write a temporary
 * file first and compare the reads with the known content. Running out of data and malformed data
 * are separate errors, and the tests keep them apart.
 */
#include "base/binary_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/binary_writer.h"
#include "base/files.h"

namespace rovane::base {

namespace {

using base::BinaryReader;
using base::BinaryWriter;

// The low byte comes first, so E8 03 00 00 is 0x3E8, or 1000. The length of 16 is passed because
// the bytes contain zeros.
TEST(BinaryReaderTest, ReadsLittleEndianIntegers) {
    std::string bytes(
        "\xE8\x03\x00\x00"
        "\xFF\xFF\xFF\xFF"
        "\x01\x02\x03\x04\x05\x06\x07\x88",
        16);
    BinaryReader reader(bytes);
    EXPECT_EQ(reader.ReadInt32(), 1000);
    EXPECT_EQ(reader.ReadInt32(), -1);
    EXPECT_EQ(reader.ReadInt64(), int64_t(0x8807060504030201ull));
    EXPECT_EQ(reader.Remaining(), 0);
    EXPECT_THROW(reader.ReadByte(), base::EndOfStreamError);
}

// The prefix holds seven bits per byte, lowest group first, with the high bit set when another
// byte follows. 127 fits in 7F, 128 becomes 80 01, and 16384 is the first length to need three
// bytes. The cases sit on both sides of each step.
TEST(BinaryReaderTest, StringLengthPrefixes) {
    struct Case {
        size_t length;
        std::string prefix;
    } cases[] = {
        {0, std::string("\x00", 1)}, {1, "\x01"},         {127, "\x7F"},
        {128, "\x80\x01"},           {16383, "\xFF\x7F"}, {16384, "\x80\x80\x01"},
    };
    for (const auto& c : cases) {
        BinaryWriter writer;
        writer.WriteString(std::string(c.length, 'x'));
        EXPECT_EQ(writer.Bytes().substr(0, c.prefix.size()), c.prefix) << c.length;
        EXPECT_EQ(writer.Bytes().size(), c.prefix.size() + c.length);
        BinaryReader reader(writer.Bytes());
        EXPECT_EQ(reader.ReadString(), std::string(c.length, 'x'));
        EXPECT_EQ(reader.Remaining(), 0);
    }
}

// E6 96 starts a three-byte character that "z" cuts short. The two bytes become a single U+FFFD,
// and the "z" is kept. The prefix of 4 counts the raw bytes, not the decoded ones.
TEST(BinaryReaderTest, InvalidUtf8IsReplaced) {
    std::string bytes = std::string("\x04", 1) + "a\xE6\x96z";
    BinaryReader reader(bytes);
    EXPECT_EQ(reader.ReadString(), "a\xEF\xBF\xBDz");
}

// A prefix that cannot be a valid int32 is invalid data: one runs to a sixth byte, the other
// encodes 4294967295. A valid prefix with too few bytes behind it is the end of the stream, such
// as FF FF FF 7F, which claims 268435455 bytes when three are left.
TEST(BinaryReaderTest, DamagedInputIsAnErrorNotAnAllocation) {
    struct Case {
        const char* what;
        std::string bytes;
        bool endOfStream;  // else invalid data
    } cases[] = {
        {"prefix of six bytes", std::string("\x80\x80\x80\x80\x80\x01", 6), false},
        {"prefix above int32", std::string("\xFF\xFF\xFF\xFF\x0F", 5), false},
        {"length beyond the source", std::string("\xFF\xFF\xFF\x7F", 4) + "abc", true},
        {"length one past the end", std::string("\x04", 1) + "abc", true},
        {"prefix cut short", std::string("\x80", 1), true},
        {"empty source", std::string(), true},
    };
    for (const auto& c : cases) {
        BinaryReader reader(c.bytes);
        if (c.endOfStream)
            EXPECT_THROW(reader.ReadString(), base::EndOfStreamError) << c.what;
        else
            EXPECT_THROW(reader.ReadString(), base::InvalidDataError) << c.what;
    }
}

TEST(BinaryReaderTest, FileReaderMatchesMemoryAcrossBufferBoundaries) {
    base::TemporaryFolder folder;
    BinaryWriter writer;
    // String lengths cycle from 0 to 199, so records start at shifting offsets and values of each
    // kind fall across buffer edges. The total is about 3.4 MB.
    for (int i = 0; i < 30000; ++i) {
        writer.WriteInt32(i);
        writer.WriteString(std::string(i % 200, char('a' + i % 26)));
        writer.WriteInt64(int64_t(i) << 33);
    }
    base::WriteFileAtomic(folder / "data", writer.Bytes());
    auto file = BinaryReader::OpenFile(folder / "data");
    EXPECT_EQ(file.Length(), int64_t(writer.Bytes().size()));
    for (int i = 0; i < 30000; ++i) {
        ASSERT_EQ(file.ReadInt32(), i);
        ASSERT_EQ(file.ReadString(), std::string(i % 200, char('a' + i % 26)));
        ASSERT_EQ(file.ReadInt64(), int64_t(i) << 33);
    }
    EXPECT_THROW(file.ReadInt32(), base::EndOfStreamError);
    // Offset 4 is just behind the first integer, where the empty string of record 0 begins.
    file.Seek(4);
    EXPECT_EQ(file.ReadString(), "");
    // The last eight bytes are the final record's 64-bit value.
    file.Seek(writer.Bytes().size() - 8);
    EXPECT_EQ(file.ReadInt64(), int64_t(29999) << 33);
}

// A large read goes around the buffer; seeking back a little afterwards must
// read the file at that position, not what the buffer held before.
TEST(BinaryReaderTest, SeekAfterALargeReadReadsTheFileNotTheOldBuffer) {
    base::TemporaryFolder folder;
    std::string content(300000, '\0');
    // The product alone would repeat every 256 bytes; the slow i / 251 term breaks that, so a read
    // from a wrong offset shows up.
    for (size_t i = 0; i < content.size(); ++i) content[i] = char((i * 7919 + i / 251) & 0xFF);
    base::WriteFileAtomic(folder / "data", content);
    const int64_t afterLarge = 65536 + 100000;
    // Each distance leads back into the range that the large read covered. With 1, the 16 bytes
    // also run past the end of that read.
    for (int64_t back : {int64_t(1), int64_t(16), int64_t(65536), int64_t(70000)}) {
        auto file = BinaryReader::OpenFile(folder / "data");
        std::string bytes(100000, '\0');
        file.ReadBytes(bytes.data(), 10);
        file.ReadBytes(bytes.data(), 65536 - 10);  // the rest of the first buffer window
        file.ReadBytes(bytes.data(), 100000);      // large: around the buffer
        ASSERT_EQ(bytes, content.substr(65536, 100000));
        ASSERT_EQ(file.Position(), afterLarge);
        file.Seek(afterLarge - back);
        std::string got(16, '\0');
        file.ReadBytes(got.data(), got.size());
        EXPECT_EQ(got, content.substr(static_cast<size_t>(afterLarge - back), 16)) << back;
    }
}

// After the release the caller must close the descriptor, and the reader behaves as if at its end.
// pread takes its own offset, so it works wherever the reader had left the file position. A memory
// reader has no descriptor to give and goes on reading.
TEST(BinaryReaderTest, AReleasedFileBelongsToTheCallerAndTheReaderReadsNoMore) {
    base::TemporaryFolder folder;
    base::WriteFileAtomic(folder / "data", "abcdefgh");
    auto file = BinaryReader::OpenFile(folder / "data");
    EXPECT_EQ(file.ReadByte(), 'a');
    int fd = file.ReleaseFileDescriptor();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(file.FileDescriptor(), -1);
    EXPECT_THROW(file.ReadByte(), base::EndOfStreamError);
    char byte = 0;
    EXPECT_EQ(::pread(fd, &byte, 1, 7), 1);
    EXPECT_EQ(byte, 'h');
    EXPECT_EQ(::close(fd), 0);
    BinaryReader memory(std::string_view("xy"));
    EXPECT_EQ(memory.ReleaseFileDescriptor(), -1);
    EXPECT_EQ(memory.ReadByte(), 'x');
}

TEST(BinaryReaderTest, OpeningAMissingFileThrows) {
    base::TemporaryFolder folder;
    EXPECT_THROW(BinaryReader::OpenFile(folder / "missing"), std::system_error);
    // A folder must be refused when it is opened, not at the first read.
    EXPECT_THROW(BinaryReader::OpenFile(folder.Path()), std::system_error);
}

}  // namespace

}  // namespace rovane::base
