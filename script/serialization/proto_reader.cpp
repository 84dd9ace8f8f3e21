/*
 * Decodes protocol-buffers wire data from a borrowed byte view through one cursor, _position,
 * which only moves forward. A caller reads a tag, then either reads the payload its wire type
 * calls for or skips the field; the reader does not remember the tag, so keeping that order is up
 * to the caller. Returned views point into the input and last no longer than it does.
 */
#include "script/serialization/proto_reader.h"

#include <bit>

#include "base/format.h"

namespace rovane::script {

std::string_view ProtoReader::Take(size_t count) {
    // The subtraction cannot wrap because _position never passes the size, whereas _position +
    // count could overflow for a huge count.
    if (count > _bytes.size() - _position) throw ProtoException("truncated message");
    std::string_view part = _bytes.substr(_position, count);
    _position += count;
    return part;
}

std::optional<ProtoTag> ProtoReader::ReadTag() {
    if (AtEnd()) return std::nullopt;
    // Key 18, for example, splits into field number 18 >> 3 = 2 and wire type 18 & 7 = 2. The
    // number stays in 64 bits until its range is checked.
    uint64_t key = ReadVarint();
    uint64_t number = key >> 3;
    uint8_t wire = static_cast<uint8_t>(key & 7);
    if (number == 0 || number > MAX_FIELD_NUMBER) {
        throw ProtoException(base::Format("malformed message: field number {0}", number));
    }
    if (wire > 5) throw ProtoException(base::Format("malformed message: wire type {0}", wire));
    return ProtoTag{static_cast<uint32_t>(number), static_cast<WireType>(wire)};
}

// Takes seven bits per byte, lowest group first, up to a byte without its high bit: 0xAC 0x02
// gives 44 | (2 << 7) = 300.
uint64_t ProtoReader::ReadVarint() {
    uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (AtEnd()) throw ProtoException("truncated message");
        auto byte = static_cast<uint8_t>(_bytes[_position++]);
        // The tenth byte may only carry the top bit of a 64-bit value.
        if (shift == 63 && byte > 1) throw ProtoException("malformed message: varint longer than 64 bits");
        value |= static_cast<uint64_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return value;
    }
    throw ProtoException("malformed message: varint longer than 64 bits");
}

uint32_t ProtoReader::ReadFixed32() {
    std::string_view bytes = Take(4);
    uint32_t value = 0;
    // Builds the little-endian value from its last byte down, so the host's byte order plays no
    // part.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    return value;
}

uint64_t ProtoReader::ReadFixed64() {
    std::string_view bytes = Take(8);
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
    return value;
}

float ProtoReader::ReadFloat() {
    return std::bit_cast<float>(ReadFixed32());
}
double ProtoReader::ReadDouble() {
    return std::bit_cast<double>(ReadFixed64());
}

std::string_view ProtoReader::ReadLengthDelimited() {
    uint64_t length = ReadVarint();
    // Compared in 64 bits before the cast below, which could shorten a large length where size_t
    // has 32 bits.
    if (length > _bytes.size() - _position) throw ProtoException("truncated message");
    return Take(static_cast<size_t>(length));
}

void ProtoReader::SkipPayload(const ProtoTag& tag, int groupDepth) {
    switch (tag.wireType) {
        case WireType::Varint:
            ReadVarint();
            return;
        case WireType::Fixed64:
            Take(8);
            return;
        case WireType::Fixed32:
            Take(4);
            return;
        case WireType::LengthDelimited:
            ReadLengthDelimited();
            return;
        case WireType::EndGroup:
            throw ProtoException("malformed message: group end without a start");
        case WireType::StartGroup: {
            // Groups count towards the same limit as nested messages, which bounds the recursion
            // below; an outermost group in a top-level reader is level 1.
            if (_depth + groupDepth + 1 > MAX_MESSAGE_DEPTH) {
                throw ProtoException("messages nested deeper than the serialiser allows");
            }
            while (true) {
                auto inner = ReadTag();
                if (!inner) throw ProtoException("truncated message: group without an end");
                if (inner->wireType == WireType::EndGroup) {
                    if (inner->fieldNumber != tag.fieldNumber) {
                        throw ProtoException("malformed message: group ends with another field number");
                    }
                    return;
                }
                SkipPayload(*inner, groupDepth + 1);
            }
        }
    }
}

std::string_view ProtoReader::SkipField(const ProtoTag& tag, size_t tagStart) {
    SkipPayload(tag, 0);
    return _bytes.substr(tagStart, _position - tagStart);
}

ProtoReader ProtoReader::Nested(std::string_view bytes) const {
    if (_depth + 1 > MAX_MESSAGE_DEPTH)
        throw ProtoException("messages nested deeper than the serialiser allows");
    return ProtoReader(bytes, _depth + 1);
}

}  // namespace rovane::script
