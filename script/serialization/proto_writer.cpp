#include "script/serialization/proto_writer.h"

#include <bit>

#include "base/format.h"

namespace rovane::script {

void ProtoWriter::WriteTag(uint32_t fieldNumber, WireType wireType) {
    if (fieldNumber == 0 || fieldNumber > MAX_FIELD_NUMBER) {
        throw ProtoException(
            base::Format("field number {0} is outside 1..{1}", fieldNumber, MAX_FIELD_NUMBER));
    }
    WriteVarint((static_cast<uint64_t>(fieldNumber) << 3) | static_cast<uint64_t>(wireType));
}

void ProtoWriter::WriteVarint(uint64_t value) {
    while (value >= 0x80) {
        _bytes.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    _bytes.push_back(static_cast<char>(value));
}

void ProtoWriter::WriteFixed32(uint32_t value) {
    for (int i = 0; i < 4; ++i) _bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void ProtoWriter::WriteFixed64(uint64_t value) {
    for (int i = 0; i < 8; ++i) _bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void ProtoWriter::WriteFloat(float value) {
    WriteFixed32(std::bit_cast<uint32_t>(value));
}
void ProtoWriter::WriteDouble(double value) {
    WriteFixed64(std::bit_cast<uint64_t>(value));
}

void ProtoWriter::WriteLengthDelimited(std::string_view payload) {
    WriteVarint(payload.size());
    _bytes.append(payload);
}

ProtoWriter ProtoWriter::Nested() const {
    if (_depth + 1 > MAX_MESSAGE_DEPTH)
        throw ProtoException("messages nested deeper than the serialiser allows");
    return ProtoWriter(_depth + 1);
}

}  // namespace rovane::script
