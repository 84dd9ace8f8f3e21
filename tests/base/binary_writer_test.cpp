/*
 * Checks the bytes that BinaryWriter produces in memory and in files: integers, UTF-8 strings with
 * a length prefix, large blocks and ranges copied from another file. Expected bytes are spelled
 * out or put together in a plain string. File output is closed before it is read back, so nothing
 * is left in a buffer.
 */
#include "base/binary_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>

#include "base/binary_reader.h"
#include "base/files.h"

namespace rovane::base {

namespace {

using base::BinaryWriter;

TEST(BinaryWriterTest, WritesLittleEndianIntegers) {
    BinaryWriter writer;
    writer.WriteInt32(1000);
    writer.WriteInt32(-2);
    writer.WriteInt64(0x0102030405060708);
    EXPECT_EQ(writer.Bytes(),
              std::string("\xE8\x03\x00\x00\xFE\xFF\xFF\xFF\x08\x07\x06\x05\x04\x03\x02\x01", 16));
    EXPECT_EQ(writer.Position(), 16);
}

TEST(BinaryWriterTest, RefusesTextThatIsNotUtf8AndWritesNothingOfIt) {
    // A surrogate encoded as UTF-8, a byte that UTF-8 never uses, and an overlong form of "/".
    const char* invalid[] = {"\xED\xA0\x80", "a\xFF", "\xC0\xAF"};
    for (const char* text : invalid) {
        BinaryWriter writer;
        writer.WriteInt32(7);
        EXPECT_THROW(writer.WriteString(text), std::invalid_argument);
        // Still just the integer: the text is checked before its length prefix is written.
        EXPECT_EQ(writer.Bytes().size(), 4u);
    }
    BinaryWriter writer;
    writer.WriteString("文件");
    // The prefix counts bytes: two characters of three bytes each give 6.
    EXPECT_EQ(writer.Bytes(), "\x06文件");
}

TEST(BinaryWriterTest, FileWriterKeepsOrderAcrossBufferAndDirectWrites) {
    base::TemporaryFolder folder;
    // A 3 MiB block between two small writes must not overtake the integer waiting before it.
    std::string big(3 << 20, 'b');
    auto writer = BinaryWriter::CreateFile(folder / "out");
    writer.WriteInt32(1);
    writer.WriteBytes(big.data(), big.size());
    writer.WriteString("tail");
    writer.Close();
    auto bytes = base::ReadFile(folder / "out");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, std::string("\x01\x00\x00\x00", 4) + big + "\x04tail");
}

TEST(BinaryWriterTest, CopyFromFileCopiesExactRangesToFileAndMemory) {
    base::TemporaryFolder folder;
    std::string source(5 << 20, '\0');
    std::mt19937 random(3);
    for (auto& c : source) c = char(random());
    base::WriteFileAtomic(folder / "source", source);
    int fd = ::open((folder / "source").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The ranges include an empty one, one of 3 MiB and the last nine bytes of the source.
    struct Range {
        int64_t offset, count;
    } ranges[] = {{0, 0}, {1, 10}, {12345, 70000}, {100, 3 << 20}, {int64_t(source.size()) - 9, 9}};
    auto file = BinaryWriter::CreateFile(folder / "copy");
    BinaryWriter memory;
    std::string expected = "head";
    file.WriteBytes("head", 4);
    memory.WriteBytes("head", 4);
    for (const auto& r : ranges) {
        file.CopyFromFile(fd, r.offset, r.count);
        memory.CopyFromFile(fd, r.offset, r.count);
        expected += source.substr(r.offset, r.count);
    }
    // The range runs 100000 bytes past the end of the source. It comes last and goes only to the
    // file, so the memory copy can be compared whole.
    EXPECT_THROW(file.CopyFromFile(fd, int64_t(source.size()) - 100000, 200000), base::EndOfStreamError);
    ::close(fd);
    file.Close();
    EXPECT_EQ(memory.Bytes(), expected);
    auto copied = base::ReadFile(folder / "copy");
    ASSERT_TRUE(copied);
    // The failed copy may have appended part of its range; the earlier ones are exact.
    EXPECT_EQ(copied->substr(0, expected.size()), expected);
}

}  // namespace

}  // namespace rovane::base
