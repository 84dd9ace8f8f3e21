// ContentCheck: the checks a download makes of its bytes while they arrive.
// Every byte written to the temporary file goes, once, through one pass of
// digests (ContentDigests): the content hash (CRC-32) always, and with an
// expected SHA-256 (a signed publication's) that digest as well. A resumed
// transfer first feeds what its temporary file already holds. So the finished
// file is judged without reading it again: only when its length is not what
// was fed (it changed behind the transfer's back, or it was complete before
// any transfer) is it read, once, for every digest.
//
// Owned by its Download (or a fetch's file handler); the digests live from
// Begin() to End(). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "formats/content_digests.h"

namespace rovane::launcher {

class ContentCheck {
  public:
    // Lowercase or uppercase hexadecimal; empty: no SHA-256 is checked.
    std::string sha256;

    bool active() const { return !sha256.empty(); }

    // A transfer starts with `held` bytes already in the temporary file at
    // `path`: they are fed first. Throws std::system_error when they cannot
    // be read.
    void Begin(const std::string& path, int64_t held);
    // Bytes written to the temporary file, in order.
    void Feed(std::span<const uint8_t> bytes);
    // After the transfer: the content hash text of the finished file at
    // `path` (`length` bytes).
    std::string Crc32Text(const std::string& path, int64_t length);
    // Why the finished file is not the one with the expected SHA-256, or none
    // when it is (or no SHA-256 is checked).
    std::optional<std::string> Verify(const std::string& name, const std::string& path, int64_t length);
    // The pass is over (checked, or the transfer stopped).
    void End() { _digests.reset(); }

  private:
    // The digests of the file at `path`: the fed ones when they saw exactly
    // its `length` bytes, else made from the file.
    formats::ContentDigests& DigestsOf(const std::string& path, int64_t length);
    std::unique_ptr<formats::ContentDigests> MakeDigests() const;

    std::unique_ptr<formats::ContentDigests> _digests;
};

}  // namespace rovane::launcher
