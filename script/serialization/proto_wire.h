// The protocol-buffers wire format's vocabulary: wire types, field kinds and the
// one failure type of the serialiser (ProtoException: truncated or malformed
// input, unknown types, objects that cannot be created). Pure values; any thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rovane::script {

enum class WireType : uint8_t {
    Varint = 0,
    Fixed64 = 1,
    LengthDelimited = 2,
    StartGroup = 3,
    EndGroup = 4,
    Fixed32 = 5
};

// How a field's value travels: the varint kinds (Int32 .. Enum; SInt* zigzag
// encoded), the fixed kinds, and the length-delimited String, Bytes and Message.
enum class ProtoKind {
    Int32,
    Int64,
    UInt32,
    UInt64,
    SInt32,
    SInt64,
    Bool,
    Enum,
    Fixed32,
    Fixed64,
    SFixed32,
    SFixed64,
    Float,
    Double,
    String,
    Bytes,
    Message
};

WireType WireTypeOf(ProtoKind kind);
// Scalars whose repeated values may arrive packed in one length-delimited run.
bool IsPackable(ProtoKind kind);

constexpr uint64_t ZigZagEncode(int64_t value) {
    return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}
constexpr int64_t ZigZagDecode(uint64_t value) {
    return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

class ProtoException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Largest field number the format allows (2^29 - 1).
constexpr uint32_t MAX_FIELD_NUMBER = (1u << 29) - 1;
// Nesting of messages and groups that reading and writing accept.
constexpr int MAX_MESSAGE_DEPTH = 100;

}  // namespace rovane::script
