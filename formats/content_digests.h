// ContentDigests: the digests one file's bytes are fed to in a single pass —
// the content hash text (crc32) always, and any other digest a check adds
// (Add) — together with the count of bytes they have seen. A download feeds
// it each piece as it arrives, so the finished file is checked without being
// read again; the bytes a temporary file already held when a transfer
// resumes are fed from the file once (UpdateFromFile). Owns its digests;
// one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/content_digest.h"
#include "formats/crc32_digest.h"

namespace rovane::formats {

class ContentDigests {
  public:
    ContentDigests();
    ContentDigests(ContentDigests&&) noexcept = default;
    ContentDigests& operator=(ContentDigests&&) noexcept = default;

    // Joins a digest to the pass; it sees the bytes fed from now on, so add
    // digests before the first byte (or Reset() afterwards).
    void Add(std::unique_ptr<ContentDigest> digest);
    void Update(const uint8_t* data, size_t size);
    // Feeds the first `length` bytes of the file at `path` (fewer when it is
    // shorter) and returns how many; throws std::system_error when it cannot
    // be read.
    int64_t UpdateFromFile(const std::string& path, int64_t length);
    // Every digest back to its start, no bytes seen.
    void Reset();

    int64_t Bytes() const { return _bytes; }
    const Crc32Digest& Crc32() const { return *_crc32; }
    // The digest of that kind, or null.
    const ContentDigest* Find(std::string_view kind) const;

  private:
    std::vector<std::unique_ptr<ContentDigest>> _digests;
    Crc32Digest* _crc32 = nullptr;
    int64_t _bytes = 0;
};

}  // namespace rovane::formats
