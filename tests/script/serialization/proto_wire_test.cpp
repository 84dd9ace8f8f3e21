/*
 * Pins down the bytes ProtoWriter produces and the input ProtoReader accepts or refuses, one
 * primitive at a time and without message types. The tables pair a lambda with its hex or its
 * broken bytes, and a loop gives each row a new writer or reader. Both work through their bytes in
 * sequence, so values have to be read in the order and with the kinds they were written.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "script/serialization/proto_reader.h"
#include "script/serialization/proto_writer.h"
#include "tests/support/hex_text.h"

namespace rovane::script {

namespace {

using script::ProtoException;
using script::ProtoReader;
using script::ProtoWriter;
using script::WireType;

std::string Hex(const std::string& bytes) {
    return rovane::test_support::HexText(bytes);
}

// Takes ints because bytes above 0x7f in a braced list of char would be a narrowing error where
// char is signed.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes.push_back(static_cast<char>(v));
    return bytes;
}

TEST(ProtoWireTest, KnownEncodings) {
    struct Case {
        const char* name;
        std::function<void(ProtoWriter&)> write;
        const char* hex;
    };
    // Varints carry seven bits per byte, lowest first, with the top bit set on all but the last:
    // 300 is 2 * 128 + 44, giving ac, then 02. Zigzag maps n to 2n and a negative n to -2n - 1, so
    // -2 becomes 3 and INT32_MIN fits in five bytes.
    const Case cases[] = {
        {"varint 0", [](ProtoWriter& w) { w.WriteVarint(0); }, "00"},
        {"varint 150", [](ProtoWriter& w) { w.WriteVarint(150); }, "96 01"},
        {"varint 300", [](ProtoWriter& w) { w.WriteVarint(300); }, "ac 02"},
        {"varint max", [](ProtoWriter& w) { w.WriteVarint(UINT64_MAX); }, "ff ff ff ff ff ff ff ff ff 01"},
        {"int32 -1 sign-extended", [](ProtoWriter& w) { w.WriteSignedVarint(-1); },
         "ff ff ff ff ff ff ff ff ff 01"},
        {"zigzag 0", [](ProtoWriter& w) { w.WriteZigZag(0); }, "00"},
        {"zigzag -1", [](ProtoWriter& w) { w.WriteZigZag(-1); }, "01"},
        {"zigzag 1", [](ProtoWriter& w) { w.WriteZigZag(1); }, "02"},
        {"zigzag -2", [](ProtoWriter& w) { w.WriteZigZag(-2); }, "03"},
        {"zigzag int32 max", [](ProtoWriter& w) { w.WriteZigZag(INT32_MAX); }, "fe ff ff ff 0f"},
        {"zigzag int32 min", [](ProtoWriter& w) { w.WriteZigZag(INT32_MIN); }, "ff ff ff ff 0f"},
        {"fixed32 1", [](ProtoWriter& w) { w.WriteFixed32(1); }, "01 00 00 00"},
        {"fixed64", [](ProtoWriter& w) { w.WriteFixed64(0x0102030405060708ull); }, "08 07 06 05 04 03 02 01"},
        {"float 1", [](ProtoWriter& w) { w.WriteFloat(1.0f); }, "00 00 80 3f"},
        {"double -2", [](ProtoWriter& w) { w.WriteDouble(-2.0); }, "00 00 00 00 00 00 00 c0"},
        {"tag 1 varint", [](ProtoWriter& w) { w.WriteTag(1, WireType::Varint); }, "08"},
        {"tag 2 length", [](ProtoWriter& w) { w.WriteTag(2, WireType::LengthDelimited); }, "12"},
        {"tag 16 fixed32", [](ProtoWriter& w) { w.WriteTag(16, WireType::Fixed32); }, "85 01"},
        {"string", [](ProtoWriter& w) { w.WriteLengthDelimited("testing"); }, "07 74 65 73 74 69 6e 67"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProtoWriter writer;
        c.write(writer);
        EXPECT_EQ(Hex(writer.Bytes()), c.hex);
    }
}

TEST(ProtoWireTest, ReaderReadsWhatTheWriterWrote) {
    ProtoWriter writer;
    // 536870911 is 2^29 - 1, the largest field number a tag can hold. The tag stands alone here:
    // what follows is a varint, not a fixed64.
    writer.WriteTag(536870911, WireType::Fixed64);
    writer.WriteVarint(UINT64_MAX);
    writer.WriteZigZag(INT64_MIN);
    writer.WriteFixed32(0xdeadbeef);
    writer.WriteDouble(0.1);
    writer.WriteFloat(-0.5f);
    // The explicit length keeps the zero byte in the middle; a plain literal would stop at "a".
    writer.WriteLengthDelimited(std::string("a\0b", 3));
    ProtoReader reader(writer.Bytes());
    auto tag = reader.ReadTag();
    ASSERT_TRUE(tag.has_value());
    EXPECT_EQ(tag->fieldNumber, 536870911u);
    EXPECT_EQ(tag->wireType, WireType::Fixed64);
    EXPECT_EQ(reader.ReadVarint(), UINT64_MAX);
    EXPECT_EQ(reader.ReadZigZag(), INT64_MIN);
    EXPECT_EQ(reader.ReadFixed32(), 0xdeadbeefu);
    EXPECT_EQ(reader.ReadDouble(), 0.1);
    EXPECT_EQ(reader.ReadFloat(), -0.5f);
    EXPECT_EQ(reader.ReadLengthDelimited(), std::string_view("a\0b", 3));
    EXPECT_TRUE(reader.AtEnd());
    // The end of input is an empty result, not an exception, so a read loop can stop on it.
    EXPECT_FALSE(reader.ReadTag().has_value());
}

TEST(ProtoWireTest, SkipFieldReturnsTheWholeFieldGroupsIncluded) {
    // field 3 as a group holding field 1 varint 5 and a nested group 2; then field 4 varint 1
    std::string bytes = Bytes({0x1b, 0x08, 0x05, 0x13, 0x14, 0x1c, 0x20, 0x01});
    ProtoReader reader(bytes);
    // The position has to be taken before ReadTag, because SkipField returns the bytes from
    // `start` on and the tag belongs to them.
    size_t start = reader.Position();
    auto tag = reader.ReadTag();
    ASSERT_TRUE(tag.has_value());
    EXPECT_EQ(tag->wireType, WireType::StartGroup);
    // The six bytes run from 1b to the matching 1c. The 14 on the way closes only the inner group
    // opened by 13.
    EXPECT_EQ(reader.SkipField(*tag, start), bytes.substr(0, 6));
    start = reader.Position();
    tag = reader.ReadTag();
    ASSERT_TRUE(tag.has_value());
    EXPECT_EQ(tag->fieldNumber, 4u);
    EXPECT_EQ(reader.SkipField(*tag, start), bytes.substr(6));
}

TEST(ProtoWireTest, MalformedInputThrows) {
    struct Case {
        const char* name;
        std::string bytes;
        std::function<void(ProtoReader&)> read;
    };
    auto skipOne = [](ProtoReader& r) {
        size_t start = r.Position();
        auto tag = r.ReadTag();
        r.SkipField(*tag, start);
    };
    // Nine varint bytes supply 63 bits, so the tenth can add just one: 01 completes UINT64_MAX,
    // while 02 overflows. The huge length is a valid varint of that size, and adding it to a
    // position would wrap around.
    const Case cases[] = {
        {"varint cut short", Bytes({0x80}), [](ProtoReader& r) { r.ReadVarint(); }},
        {"varint of 11 bytes", std::string(10, '\xff') + '\x01', [](ProtoReader& r) { r.ReadVarint(); }},
        {"tenth byte too big", std::string(9, '\xff') + '\x02', [](ProtoReader& r) { r.ReadVarint(); }},
        {"fixed32 cut short", Bytes({1, 2, 3}), [](ProtoReader& r) { r.ReadFixed32(); }},
        {"fixed64 cut short", Bytes({1, 2, 3, 4, 5, 6, 7}), [](ProtoReader& r) { r.ReadFixed64(); }},
        {"length past the end", Bytes({0x05, 'a', 'b'}), [](ProtoReader& r) { r.ReadLengthDelimited(); }},
        {"huge length", std::string(9, '\xff') + '\x01', [](ProtoReader& r) { r.ReadLengthDelimited(); }},
        {"field number 0", Bytes({0x00}), [](ProtoReader& r) { r.ReadTag(); }},
        {"wire type 6", Bytes({0x0e}), [](ProtoReader& r) { r.ReadTag(); }},
        {"wire type 7", Bytes({0x0f}), [](ProtoReader& r) { r.ReadTag(); }},
        {"group without end", Bytes({0x1b, 0x08, 0x05}), skipOne},
        {"group ends with another number", Bytes({0x1b, 0x24}), skipOne},
        {"group end alone", Bytes({0x1c}), skipOne},
        {"groups nested too deep",
         [] {
             std::string deep;
             // Starts and ends pair up, so the depth is the only reason to refuse these bytes.
             for (int i = 0; i < 200; ++i) deep += '\x1b';
             for (int i = 0; i < 200; ++i) deep += '\x1c';
             return deep;
         }(),
         skipOne},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProtoReader reader(c.bytes);
        EXPECT_THROW(c.read(reader), ProtoException);
    }
    ProtoWriter writer;
    EXPECT_THROW(writer.WriteTag(0, WireType::Varint), ProtoException);
    // One above the largest field number; the line before tests just below the smallest.
    EXPECT_THROW(writer.WriteTag(1u << 29, WireType::Varint), ProtoException);
}

}  // namespace

}  // namespace rovane::script
