#include "script/serialization/proto_wire.h"

namespace rovane::script {

WireType WireTypeOf(ProtoKind kind) {
    switch (kind) {
        case ProtoKind::Fixed32:
        case ProtoKind::SFixed32:
        case ProtoKind::Float:
            return WireType::Fixed32;
        case ProtoKind::Fixed64:
        case ProtoKind::SFixed64:
        case ProtoKind::Double:
            return WireType::Fixed64;
        case ProtoKind::String:
        case ProtoKind::Bytes:
        case ProtoKind::Message:
            return WireType::LengthDelimited;
        default:
            return WireType::Varint;
    }
}

bool IsPackable(ProtoKind kind) {
    return WireTypeOf(kind) != WireType::LengthDelimited;
}

}  // namespace rovane::script
