// Reads wire-format data from a byte view: tags, varints, fixed-width numbers,
// length-delimited payloads, and skipping of fields (groups included) so that
// unknown ones can be kept as raw bytes. Every read checks bounds and throws
// ProtoException on truncated or malformed input. Borrows the bytes; one reader
// per message being read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "script/serialization/proto_wire.h"

namespace rovane::script {

struct ProtoTag {
    uint32_t fieldNumber;
    WireType wireType;
};

class ProtoReader {
  public:
    explicit ProtoReader(std::string_view bytes, int depth = 0) : _bytes(bytes), _depth(depth) {}

    bool AtEnd() const { return _position >= _bytes.size(); }
    size_t Position() const { return _position; }

    // The next tag, or absent at the end of the input.
    std::optional<ProtoTag> ReadTag();
    uint64_t ReadVarint();
    int64_t ReadZigZag() { return ZigZagDecode(ReadVarint()); }
    uint32_t ReadFixed32();
    uint64_t ReadFixed64();
    float ReadFloat();
    double ReadDouble();
    std::string_view ReadLengthDelimited();
    // Skips the payload of a field whose tag was just read and returns the whole
    // field, tag included, as it stood in the input.
    std::string_view SkipField(const ProtoTag& tag, size_t tagStart);

    // A reader over a nested message's bytes, one level deeper; throws past MAX_MESSAGE_DEPTH.
    ProtoReader Nested(std::string_view bytes) const;
    int Depth() const { return _depth; }

  private:
    void SkipPayload(const ProtoTag& tag, int groupDepth);
    std::string_view Take(size_t count);

    std::string_view _bytes;
    size_t _position = 0;
    int _depth;
};

}  // namespace rovane::script
