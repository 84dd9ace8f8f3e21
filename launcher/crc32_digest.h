// Crc32Digest: the content hash text that every version record carries
// (CRC-32 as 8 lowercase hexadecimal digits) as a ContentDigest. Owns its
// hasher; one thread at a time.
#pragma once

#include "launcher/content_digest.h"
#include "launcher/crc32.h"

namespace Rovane::Core {

class Crc32Digest final : public ContentDigest {
public:
    static constexpr std::string_view KIND = "crc32";

    std::string_view Kind() const override { return KIND; }
    void Update(const uint8_t* data, size_t size) override { _hasher.HashCore(data, size); }
    std::string Text() const override;
    void Reset() override { _hasher.Initialize(); }
    uint32_t Value() const { return _hasher.Value(); }

private:
    CRC32 _hasher;
};

}  // namespace Rovane::Core
