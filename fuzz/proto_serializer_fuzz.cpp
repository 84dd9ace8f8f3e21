// Arbitrary bytes read as a message with every field kind, unknown fields kept:
// the only failure allowed is ProtoException, and what was read must write out
// and read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "script/serialization/extensible_message.h"
#include "script/serialization/proto_record.h"
#include "script/serialization/proto_serializer.h"

namespace {

struct Leaf {
    int32_t a = 0;
    std::string s;
};

// The base class keeps the fields that have no entry here. `child` makes the type recursive, so
// the input decides how deep the messages nest.
struct Tree : rovane::script::ExtensibleMessage {
    int64_t zig = 0;
    uint32_t fixed = 0;
    double real = 0;
    bool flag = false;
    std::vector<int32_t> numbers;
    std::vector<uint8_t> blob;
    Leaf leaf;
    std::vector<Leaf> leaves;
    std::shared_ptr<Tree> child;
};

rovane::script::ProtoSerializer& Serializer() {
    static rovane::script::ProtoSerializer serializer;
    // Runs once, on the first input, so each later input meets the same registered types.
    static bool described = [] {
        using rovane::script::ProtoKind;
        rovane::script::ProtoRecord<Leaf>("Fuzz.Leaf")
            .Field(1, "a", &Leaf::a)
            .Field(2, "s", &Leaf::s)
            .Register(serializer);
        // The numbers are the ones the seed messages use. SInt64 is zigzag coded, so a stored
        // varint of 3 reads as -2, while Fixed32 takes four bytes whatever the value.
        rovane::script::ProtoRecord<Tree>("Fuzz.Tree")
            .Field(1, "zig", &Tree::zig, ProtoKind::SInt64)
            .Field(2, "fixed", &Tree::fixed, ProtoKind::Fixed32)
            .Field(3, "real", &Tree::real)
            .Field(4, "flag", &Tree::flag)
            .Field(5, "numbers", &Tree::numbers)
            .Field(6, "blob", &Tree::blob)
            .Field(7, "leaf", &Tree::leaf)
            .Field(8, "leaves", &Tree::leaves)
            .Field(9, "child", &Tree::child)
            .Register(serializer);
        return true;
    }();
    (void)described;
    return serializer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto& serializer = Serializer();
    Tree tree;
    try {
        tree = serializer.Deserialize<Tree>(bytes);
    } catch (const rovane::script::ProtoException&) {
        // A refused message ends the input quietly; other exception types pass through and stop
        // the run.
        return 0;
    }
    std::string written = serializer.Serialize(tree);
    // Comparing bytes rather than fields matters for `real`: a NaN is not equal to itself, so a
    // field comparison would report a difference where there is none. The read of `written` is
    // outside the try, so refusing it counts as a failure.
    std::string again = serializer.Serialize(serializer.Deserialize<Tree>(written));
    if (written != again) std::abort();
    return 0;
}
