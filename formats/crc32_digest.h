// Crc32Digest: the content hash text that every version record carries
// (CRC-32 as 8 lowercase hexadecimal digits) as a ContentDigest. It keeps
// only the running value (the shared table and the fastest kernel do the
// work), so a digest per running transfer costs a few bytes. One thread.
#pragma once

#include <cstdint>

#include "formats/content_digest.h"
#include "formats/crc32.h"

namespace rovane::formats {

class Crc32Digest final : public ContentDigest {
  public:
    static constexpr std::string_view KIND = "crc32";

    std::string_view Kind() const override { return KIND; }
    void Update(const uint8_t* data, size_t size) override;
    std::string Text() const override;
    void Reset() override { _state = CRC32::DefaultSeed; }
    // The checksum of the bytes so far.
    uint32_t Value() const { return ~_state; }

  private:
    uint32_t _state = CRC32::DefaultSeed;
};

}  // namespace rovane::formats
