/*
 * Checks how file records are stored in binary form, singly and in lists. Records go through a
 * writer and come back through a reader over the same bytes, which pins both the exact layout and
 * the round trip. Damaged input must fail with the error type that fits the damage, and a name
 * that is not UTF-8 must already fail while being written.
 */
#include "formats/vfile.h"

#include <gtest/gtest.h>

#include "formats/version_file.h"

namespace rovane::formats {

namespace {

using formats::VersionFile;
using formats::VFile;

VFile Record(std::string name, int64_t len, std::string hash) {
    VFile file;
    file.name = std::move(name);
    file.len = len;
    file.hash = std::move(hash);
    return file;
}

TEST(VFileTest, NewRecordIsUnplaced) {
    VFile file;
    EXPECT_EQ(file.offset, -1);
    EXPECT_EQ(file.id, 0);
}

TEST(VFileTest, StoredFormIsNameLenHash) {
    base::BinaryWriter writer;
    Record("a/b", 5, "352441c2").Serialize(writer);
    // The 21 bytes are 1 for the name's length, 3 for the name, 8 for len with the low byte first,
    // 1 for the hash's length and 8 for the hash. The explicit size keeps the zero bytes, and the
    // split literals stop \x03 from taking the following "a" as another hex digit.
    EXPECT_EQ(writer.Bytes(), std::string("\x03"
                                          "a/b"
                                          "\x05\x00\x00\x00\x00\x00\x00\x00"
                                          "\x08"
                                          "352441c2",
                                          21));
    base::BinaryReader reader(writer.Bytes());
    VFile back;
    back.Deserialize(reader);
    EXPECT_EQ(back.name, "a/b");
    EXPECT_EQ(back.len, 5);
    EXPECT_EQ(back.hash, "352441c2");
    // The offset is not part of the stored form, so reading leaves the default of -1.
    EXPECT_EQ(back.offset, -1);
}

TEST(VFileTest, VersionFileLayoutAndRoundTrip) {
    VersionFile ver;
    ver.version = 1000;
    ver.files = {Record("res", 40, "0000abcd"), Record("文件.bundle", 1, "ffffffff")};
    base::BinaryWriter writer;
    ver.Write(writer);
    const std::string& bytes = writer.Bytes();
    // Version 1000 is 0x3E8, stored low byte first as E8 03 00 00; the record count 2 follows in
    // the same form.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xE8\x03\x00\x00\x02\x00\x00\x00", 8));
    base::BinaryReader reader(bytes);
    auto back = VersionFile::Read(reader);
    EXPECT_EQ(back.version, 1000);
    ASSERT_EQ(back.files.size(), 2u);
    EXPECT_EQ(back.files[1].name, "文件.bundle");
    EXPECT_EQ(reader.Remaining(), 0);
}

TEST(VFileTest, DamagedListsAreRefused) {
    auto header = [](int32_t count) {
        base::BinaryWriter writer;
        writer.WriteInt32(count);
        return writer.Bytes();
    };
    base::BinaryWriter negativeLength;
    negativeLength.WriteInt32(1);
    negativeLength.WriteString("a");
    negativeLength.WriteInt64(-5);
    negativeLength.WriteString("h");
    // endOfStream picks the expected error: true where the bytes run out, as with 3 of the 8
    // length bytes, false where a value is there in full but negative.
    struct Case {
        const char* what;
        std::string bytes;
        bool endOfStream;
    } cases[] = {
        {"negative count", header(-1), false},
        {"count larger than the file", header(0x7FFFFFFF) + std::string(100, 'x'), true},
        {"count one too many",
         header(2) + std::string("\x01"
                                 "a"
                                 "\0\0\0\0\0\0\0\0"
                                 "\x01"
                                 "h",
                                 12),
         true},
        {"negative length", negativeLength.Bytes(), false},
        {"cut inside the length",
         header(1) + std::string("\x01"
                                 "a"
                                 "\0\0\0",
                                 5),
         true},
        {"no count", std::string("\x01\x00", 2), true},
    };
    for (const auto& c : cases) {
        base::BinaryReader reader(c.bytes);
        if (c.endOfStream)
            EXPECT_THROW(VFile::ReadList(reader), base::EndOfStreamError) << c.what;
        else
            EXPECT_THROW(VFile::ReadList(reader), base::InvalidDataError) << c.what;
    }
}

TEST(VFileTest, WritingANameThatIsNotUtf8Fails) {
    base::BinaryWriter writer;
    // ED A0 80 would encode the surrogate U+D800, which UTF-8 does not allow.
    EXPECT_THROW(Record("bad\xED\xA0\x80", 1, "h").Serialize(writer), std::invalid_argument);
}

}  // namespace

}  // namespace rovane::formats
