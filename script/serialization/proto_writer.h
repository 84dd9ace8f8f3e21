// Appends wire-format data to a byte string: tags, varints, zigzag, fixed-width
// numbers and length-delimited payloads. Field writers of ProtoType use it; a
// nested message is written into a child writer and appended with its length.
// One writer per message being written; not shared between threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/serialization/proto_wire.h"

namespace rovane::script {

class ProtoWriter {
  public:
    explicit ProtoWriter(int depth = 0) : _depth(depth) {}

    void WriteTag(uint32_t fieldNumber, WireType wireType);
    void WriteVarint(uint64_t value);
    void WriteSignedVarint(int64_t value) {
        WriteVarint(static_cast<uint64_t>(value));
    }  // int32/int64: sign-extended
    void WriteZigZag(int64_t value) { WriteVarint(ZigZagEncode(value)); }
    void WriteFixed32(uint32_t value);
    void WriteFixed64(uint64_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteLengthDelimited(std::string_view payload);
    void WriteRaw(std::string_view bytes) { _bytes.append(bytes); }

    // A writer for a message nested one level deeper; throws past MAX_MESSAGE_DEPTH.
    ProtoWriter Nested() const;
    int Depth() const { return _depth; }

    const std::string& Bytes() const { return _bytes; }
    std::string Take() { return std::move(_bytes); }

  private:
    std::string _bytes;
    int _depth;
};

}  // namespace rovane::script
