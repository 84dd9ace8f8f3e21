/*
 * Checks that registered C++ structs turn into protobuf wire bytes and back, against hex written
 * out by hand. Most tests build their own ProtoSerializer and call Describe on it first, because
 * types belong to one serializer and an unregistered type makes it throw. A value then goes
 * through Serialize to bytes, and Deserialize builds a new object whose fields are compared. The
 * hook test registers its own types instead, and puts callbacks between the serializer and objects
 * whose type is only known at run time.
 */
#include "script/serialization/proto_serializer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/serialization/extensible_message.h"
#include "script/serialization/proto_record.h"
#include "tests/support/hex_text.h"

namespace rovane::script {

namespace {

using script::ExtensibleMessage;
using script::ProtoException;
using script::ProtoField;
using script::ProtoHandle;
using script::ProtoKind;
using script::ProtoReader;
using script::ProtoRecord;
using script::ProtoSerializer;
using script::ProtoType;
using script::ProtoWriter;
using script::WireType;

std::string Hex(const std::string& bytes) {
    return rovane::test_support::HexText(bytes);
}

std::string FromHex(const std::string& hex) {
    return rovane::test_support::BytesFromHex(hex);
}

// Blue is negative so that the enum has to be sign-extended: -2 goes out as a ten-byte varint, fe,
// eight times ff, then 01.
enum class Colour { Red = 0, Green = 1, Blue = -2 };

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
};

// Several members share a C++ type but not an encoding: i32, s32 and sf32 are all int32_t. The
// type alone cannot pick the wire form, so Describe has to name the kind for the last two.
struct Everything {
    int32_t i32 = 0;
    int64_t i64 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    int32_t s32 = 0;
    int64_t s64 = 0;
    bool flag = false;
    Colour colour = Colour::Red;
    uint32_t f32 = 0;
    uint64_t f64 = 0;
    int32_t sf32 = 0;
    int64_t sf64 = 0;
    float real = 0;
    double precise = 0;
    std::string text;
    std::vector<uint8_t> blob;
    Point at;
    std::shared_ptr<Point> maybe;
    std::vector<int32_t> numbers;
    std::vector<std::string> names;
    std::vector<Point> points;
    std::vector<std::shared_ptr<Point>> shared;
};

struct Kept : ExtensibleMessage {
    int32_t a = 0;
};

struct Dropped {
    int32_t a = 0;
};

struct Node {
    int32_t value = 0;
    std::shared_ptr<Node> next;
};

// The expected hex in the tests depends on these field numbers. A tag is number * 8 + wire type,
// so `text` (15, wire type 2) is 122, the single byte 7a, while `at` (17, wire type 2) is 138 and
// needs two bytes, 8a 01.
void Describe(ProtoSerializer& serializer) {
    ProtoRecord<Point>("Test.Point").Field(1, "x", &Point::x).Field(2, "y", &Point::y).Register(serializer);
    ProtoRecord<Everything>("Test.Everything")
        .Field(1, "i32", &Everything::i32)
        .Field(2, "i64", &Everything::i64)
        .Field(3, "u32", &Everything::u32)
        .Field(4, "u64", &Everything::u64)
        .Field(5, "s32", &Everything::s32, ProtoKind::SInt32)
        .Field(6, "s64", &Everything::s64, ProtoKind::SInt64)
        .Field(7, "flag", &Everything::flag)
        .Field(8, "colour", &Everything::colour)
        .Field(9, "f32", &Everything::f32, ProtoKind::Fixed32)
        .Field(10, "f64", &Everything::f64, ProtoKind::Fixed64)
        .Field(11, "sf32", &Everything::sf32, ProtoKind::SFixed32)
        .Field(12, "sf64", &Everything::sf64, ProtoKind::SFixed64)
        .Field(13, "real", &Everything::real)
        .Field(14, "precise", &Everything::precise)
        .Field(15, "text", &Everything::text)
        .Field(16, "blob", &Everything::blob)
        .Field(17, "at", &Everything::at)
        .Field(18, "maybe", &Everything::maybe)
        .Field(19, "numbers", &Everything::numbers)
        .Field(20, "names", &Everything::names)
        .Field(21, "points", &Everything::points)
        .Field(22, "shared", &Everything::shared)
        .Register(serializer);
    ProtoRecord<Kept>("Test.Kept").Field(1, "a", &Kept::a).Register(serializer);
    ProtoRecord<Dropped>("Test.Dropped").Field(1, "a", &Dropped::a).Register(serializer);
    ProtoRecord<Node>("Test.Node")
        .Field(1, "value", &Node::value)
        .Field(2, "next", &Node::next)
        .Register(serializer);
}

TEST(ProtoSerializerTest, FieldsHaveTheirStandardEncoding) {
    ProtoSerializer serializer;
    Describe(serializer);
    struct Case {
        const char* name;
        Everything value;
        const char* hex;
    };
    auto with = [](auto change) {
        Everything e;
        change(e);
        return e;
    };
    // Scalars, strings, lists and pointers at their defaults leave no bytes, but a message held by
    // value is written even when empty. That is why 8a 01 00 (tag, length 0) turns up in rows that
    // do not touch `at`. The packed row has one tag and one length, 6, for the three values 03, 8e
    // 02 and 9e a7 05. An empty string inside a list is still written, as a2 01 00, since dropping
    // it would change the element count.
    const Case cases[] = {
        {"nothing but the always-present message", Everything{}, "8a 01 00"},
        {"int32 150", with([](Everything& e) { e.i32 = 150; }), "08 96 01 8a 01 00"},
        {"int32 -1 takes ten bytes", with([](Everything& e) { e.i32 = -1; }),
         "08 ff ff ff ff ff ff ff ff ff 01 8a 01 00"},
        {"sint32 -1", with([](Everything& e) { e.s32 = -1; }), "28 01 8a 01 00"},
        {"sint64 -3", with([](Everything& e) { e.s64 = -3; }), "30 05 8a 01 00"},
        {"bool", with([](Everything& e) { e.flag = true; }), "38 01 8a 01 00"},
        {"negative enum", with([](Everything& e) { e.colour = Colour::Blue; }),
         "40 fe ff ff ff ff ff ff ff ff 01 8a 01 00"},
        {"fixed32", with([](Everything& e) { e.f32 = 1; }), "4d 01 00 00 00 8a 01 00"},
        {"sfixed64 -1", with([](Everything& e) { e.sf64 = -1; }), "61 ff ff ff ff ff ff ff ff 8a 01 00"},
        {"float", with([](Everything& e) { e.real = 1.0f; }), "6d 00 00 80 3f 8a 01 00"},
        {"string", with([](Everything& e) { e.text = "testing"; }), "7a 07 74 65 73 74 69 6e 67 8a 01 00"},
        {"nested message", with([](Everything& e) {
             e.at = {150, 0};
         }),
         "8a 01 03 08 96 01"},
        {"packed repeated", with([](Everything& e) {
             e.numbers = {3, 270, 86942};
         }),
         "8a 01 00 9a 01 06 03 8e 02 9e a7 05"},
        {"repeated strings", with([](Everything& e) {
             e.names = {"a", ""};
         }),
         "8a 01 00 a2 01 01 61 a2 01 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(serializer.Serialize(c.value)), c.hex);
    }
    EXPECT_EQ(Hex(serializer.Serialize(Point{150, 0})), "08 96 01");
}

TEST(ProtoSerializerTest, EveryKindRoundTrips) {
    ProtoSerializer serializer;
    Describe(serializer);
    Everything e;
    e.i32 = INT32_MIN;
    e.i64 = INT64_MIN;
    e.u32 = UINT32_MAX;
    e.u64 = UINT64_MAX;
    e.s32 = -123456;
    e.s64 = INT64_MAX;
    e.flag = true;
    e.colour = Colour::Blue;
    e.f32 = 0xfffffffe;
    e.f64 = 1ull << 63;
    e.sf32 = -7;
    e.sf64 = -8;
    e.real = 0.1f;
    e.precise = -1e300;
    e.text = "中文 text";
    e.blob = {0, 255, 10};
    e.at = {-1, 2};
    e.maybe = std::make_shared<Point>(Point{5, 6});
    e.numbers = {0, -1, 2147483647};
    e.names = {"x", "", "z"};
    // The middle point is all defaults and encodes to an empty message. It must still count as an
    // element, or the third point would move up to second place.
    e.points = {{1, 1}, {}, {3, -3}};
    e.shared = {std::make_shared<Point>(Point{9, 9})};
    auto back = serializer.Deserialize<Everything>(serializer.Serialize(e));
    EXPECT_EQ(back.i32, e.i32);
    EXPECT_EQ(back.i64, e.i64);
    EXPECT_EQ(back.u32, e.u32);
    EXPECT_EQ(back.u64, e.u64);
    EXPECT_EQ(back.s32, e.s32);
    EXPECT_EQ(back.s64, e.s64);
    EXPECT_EQ(back.flag, e.flag);
    EXPECT_EQ(back.colour, e.colour);
    EXPECT_EQ(back.f32, e.f32);
    EXPECT_EQ(back.f64, e.f64);
    EXPECT_EQ(back.sf32, e.sf32);
    EXPECT_EQ(back.sf64, e.sf64);
    EXPECT_EQ(back.real, e.real);
    EXPECT_EQ(back.precise, e.precise);
    EXPECT_EQ(back.text, e.text);
    EXPECT_EQ(back.blob, e.blob);
    EXPECT_EQ(back.at, e.at);
    ASSERT_TRUE(back.maybe);
    EXPECT_EQ(*back.maybe, *e.maybe);
    EXPECT_EQ(back.numbers, e.numbers);
    EXPECT_EQ(back.names, e.names);
    EXPECT_EQ(back.points, e.points);
    ASSERT_EQ(back.shared.size(), 1u);
    EXPECT_EQ(*back.shared[0], (Point{9, 9}));
}

TEST(ProtoSerializerTest, RepeatedScalarsReadPackedAndUnpacked) {
    ProtoSerializer serializer;
    Describe(serializer);
    // Tag 98 01 is 19 * 8 + 0, a single varint element, repeated before each value. Tag 9a 01 in
    // the next input is 19 * 8 + 2, a packed run with a byte length.
    auto unpacked = serializer.Deserialize<Everything>(FromHex("98 01 03 98 01 8e 02 98 01 9e a7 05"));
    EXPECT_EQ(unpacked.numbers, (std::vector<int32_t>{3, 270, 86942}));
    auto mixed = serializer.Deserialize<Everything>(FromHex("9a 01 02 01 02 98 01 03"));
    EXPECT_EQ(mixed.numbers, (std::vector<int32_t>{1, 2, 3}));
}

TEST(ProtoSerializerTest, UnknownFieldsAreKeptByExtensibleMessagesAndSkippedOtherwise) {
    ProtoSerializer serializer;
    Describe(serializer);
    // a=1; field 2 varint 7; field 3 string "hi"; field 4 group with field 1 = 5;
    // field 5 fixed32; field 1 with the wrong wire type (fixed64) counts as unknown too.
    std::string unknown = FromHex("10 07 1a 02 68 69 23 08 05 24 2d 01 02 03 04 09 01 00 00 00 00 00 00 00");
    std::string input = FromHex("08 01") + unknown;

    auto kept = serializer.Deserialize<Kept>(input);
    // The tag 09 also names field 1 but says fixed64, which does not fit an int32 field, so it
    // must not overwrite the 1 already read.
    EXPECT_EQ(kept.a, 1);
    ASSERT_NE(kept.GetExtensionObject(false), nullptr);
    // The store holds the raw bytes, tags included and in input order, so they can be written back
    // without knowing what they mean.
    EXPECT_EQ(Hex(std::string(kept.GetExtensionObject(false)->Fields())), Hex(unknown));
    EXPECT_EQ(Hex(serializer.Serialize(kept)), Hex(input));  // nothing lost on the way through

    auto dropped = serializer.Deserialize<Dropped>(input);
    EXPECT_EQ(dropped.a, 1);
    EXPECT_EQ(Hex(serializer.Serialize(dropped)), "08 01");

    Kept plain;
    plain.a = 2;
    serializer.Serialize(plain);
    EXPECT_EQ(plain.GetExtensionObject(false), nullptr);  // no store made when nothing is unknown
}

TEST(ProtoSerializerTest, MalformedOrTooDeepInputThrows) {
    ProtoSerializer serializer;
    Describe(serializer);
    // 96 has its top bit set and promises another byte; 7a 05 announces five bytes of text where
    // two follow. In 8a 01 01 00 the outer field is well formed, so the exception has to come out
    // of reading the nested message.
    const char* cases[] = {
        "08",           // value missing
        "08 96",        // varint cut short
        "7a 05 61 62",  // string longer than the input
        "8a 01 05 08",  // nested message longer than the input
        "8a 01 01 00",  // nested message holding field number 0
        "00",           // field number 0
        "0f",           // wire type 7
    };
    for (const char* hex : cases) {
        SCOPED_TRACE(hex);
        EXPECT_THROW(serializer.Deserialize<Everything>(FromHex(hex)), ProtoException);
    }
    // Returns the head of a list of `length` nodes. The loop starts at 1 because the head already
    // exists, and sets the value before moving on, so the last node keeps 0 and encodes as an
    // empty message.
    auto chain = [](int length) {
        auto head = std::make_shared<Node>();
        auto node = head;
        for (int i = 1; i < length; ++i) {
            node->next = std::make_shared<Node>();
            node->value = i;
            node = node->next;
        }
        return head;
    };
    Node shallow = *chain(50);
    auto back = serializer.Deserialize<Node>(serializer.Serialize(shallow));
    int depth = 1;
    for (auto node = back.next; node; node = node->next) ++depth;
    EXPECT_EQ(depth, 50);
    EXPECT_THROW(serializer.Serialize(*chain(script::MAX_MESSAGE_DEPTH + 5)), ProtoException);
    // The same depth built by hand is refused on reading too.
    std::string deep;
    // Wraps from the inside out: the bytes so far become the payload of field 2, `next`. The first
    // pass gives 12 00, the second 12 02 12 00. The writer is used directly because Serialize
    // refuses to go this deep.
    for (int i = 0; i < script::MAX_MESSAGE_DEPTH + 5; ++i) {
        ProtoWriter outer;
        outer.WriteTag(2, WireType::LengthDelimited);
        outer.WriteLengthDelimited(deep);
        deep = outer.Take();
    }
    EXPECT_THROW(serializer.Deserialize<Node>(deep), ProtoException);
}

TEST(ProtoSerializerTest, TypesAreFoundByNameAndRegistrationsAreChecked) {
    ProtoSerializer serializer;
    Describe(serializer);
    ASSERT_TRUE(serializer.FindType("Test.Point"));
    EXPECT_EQ(serializer.FindType("Test.Point")->nativeType, std::type_index(typeid(Point)));
    EXPECT_EQ(serializer.FindType(typeid(Point))->fullName, "Test.Point");
    EXPECT_EQ(serializer.FindType("Test.Missing"), nullptr);
    EXPECT_THROW(serializer.Deserialize("Test.Missing", ""), ProtoException);

    ProtoHandle made = serializer.Deserialize("Test.Point", FromHex("08 05"));
    ASSERT_TRUE(made.As<Point>());
    EXPECT_EQ(made.As<Point>()->x, 5);
    EXPECT_EQ(made.As<Node>(), nullptr);

    struct Bad {
        int32_t a = 0, b = 0;
    };
    EXPECT_THROW(
        ProtoRecord<Bad>("Test.Bad").Field(1, "a", &Bad::a).Field(1, "b", &Bad::b).Register(serializer),
        ProtoException);
    EXPECT_THROW(ProtoRecord<Bad>("Test.Bad").Field(0, "a", &Bad::a).Register(serializer), ProtoException);
    // No Register is called here: the clash between an int32_t member and ProtoKind::String is
    // refused while the record is still being described.
    EXPECT_THROW(ProtoRecord<Bad>("Test.Bad").Field(1, "a", &Bad::a, ProtoKind::String), ProtoException);
    // This also shows that the rejected attempts above left no registration for Bad behind.
    EXPECT_THROW(serializer.Serialize(Bad{}), ProtoException);  // never registered
}

// Stands in for the script runtime: one carrier class for every script
// instance, whose real type is the script type named in the instance.
struct FakeInstance {
    std::string scriptType;
    std::map<uint32_t, int64_t> values;
};

// Builds a type by hand where ProtoRecord would work from member pointers. It sets neither a
// native type nor a way to create objects, so instances have to come from the create hook.
std::shared_ptr<ProtoType> ScriptType(const std::string& name, std::vector<uint32_t> numbers) {
    auto type = std::make_shared<ProtoType>();
    type->fullName = name;
    for (uint32_t number : numbers) {
        ProtoField field;
        field.number = number;
        field.name = "f";
        field.name += std::to_string(number);
        field.kind = ProtoKind::SInt64;
        // `number` is captured by copy because the callback outlives the loop iteration. Presence
        // in the map decides, so a stored 0 is written, unlike a default scalar in a described
        // struct.
        field.write = [number](const void* object, ProtoWriter& out, const ProtoSerializer&) {
            const auto& values = static_cast<const FakeInstance*>(object)->values;
            if (auto it = values.find(number); it != values.end()) {
                out.WriteTag(number, WireType::Varint);
                out.WriteZigZag(it->second);
            }
        };
        field.read = [number](void* object, ProtoReader& in, WireType, const ProtoSerializer&) {
            static_cast<FakeInstance*>(object)->values[number] = in.ReadZigZag();
        };
        type->fields.push_back(field);
    }
    return type;
}

struct Holder {
    ProtoHandle payload;
    std::vector<ProtoHandle> more;
};

TEST(ProtoSerializerTest, HooksCreateAndIdentifyScriptBackedObjects) {
    ProtoSerializer serializer;
    auto carrier = std::make_shared<ProtoType>();
    carrier->fullName = "Runtime.Instance";
    serializer.RegisterType(carrier);
    serializer.RegisterType(ScriptType("Game.Score", {1, 2}));
    // A ProtoHandle member says nothing about its message type, so the name is given here; it is
    // what the create hook receives on reading.
    ProtoRecord<Holder>("Test.Holder")
        .Message(1, "payload", &Holder::payload, "Game.Score")
        .Register(serializer);

    std::vector<std::string> created;
    int realTypeCalls = 0;
    serializer.SetCreateInstanceHook([&](std::string_view typeName) {
        created.emplace_back(typeName);
        // An empty handle declines the request and lets the serializer use the type's own factory.
        if (!serializer.FindType(typeName) || typeName.rfind("Game.", 0) != 0) return ProtoHandle();
        auto instance = std::make_shared<FakeInstance>();
        instance->scriptType = std::string(typeName);
        // The handle is typed as the carrier, not as Game.Score; the real-type hook below maps it
        // back through scriptType.
        return ProtoHandle(instance, serializer.FindType("Runtime.Instance"));
    });
    serializer.SetRealTypeHook([&](const ProtoHandle& object) -> script::ProtoTypePtr {
        ++realTypeCalls;
        // The check must come before the cast: a Holder also passes through this hook, and reading
        // it as a FakeInstance would be undefined behaviour.
        if (object.Type()->fullName != "Runtime.Instance") return object.Type();
        return serializer.FindType(static_cast<FakeInstance*>(object.Object())->scriptType);
    });

    auto score = std::make_shared<FakeInstance>(FakeInstance{"Game.Score", {{1, -2}, {2, 40}}});
    Holder holder{ProtoHandle(score, carrier), {}};
    std::string bytes = serializer.Serialize(holder);
    // 0a 04 is field 1 with four bytes of payload; 08 03 is number 1 with zigzag -2, and 10 50 is
    // number 2 with zigzag 40, which is 80.
    EXPECT_EQ(Hex(bytes), "0a 04 08 03 10 50");
    EXPECT_EQ(realTypeCalls, 2);  // the holder and its payload

    Holder back = serializer.Deserialize<Holder>(bytes);
    // Only the payload went through the hook; the Holder, named as a template argument, was made
    // without asking it.
    EXPECT_EQ(created, (std::vector<std::string>{"Game.Score"}));
    ASSERT_TRUE(back.payload);
    auto* instance = static_cast<FakeInstance*>(back.payload.Object());
    EXPECT_EQ(instance->scriptType, "Game.Score");
    EXPECT_EQ(instance->values, (std::map<uint32_t, int64_t>{{1, -2}, {2, 40}}));

    // A name the hook does not know falls back to the registered factory.
    ProtoHandle holderMade = serializer.Deserialize("Test.Holder", "");
    EXPECT_TRUE(holderMade.As<Holder>());
    EXPECT_EQ(created.back(), "Test.Holder");

    serializer.SetCreateInstanceHook(nullptr);
    EXPECT_THROW(serializer.Deserialize("Game.Score", ""), ProtoException);  // script types have no factory
}

TEST(ProtoSerializerTest, DefaultSerializerIsProcessWide) {
    EXPECT_EQ(&ProtoSerializer::Default(), &ProtoSerializer::Default());
}

}  // namespace

}  // namespace rovane::script
