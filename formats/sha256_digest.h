// Sha256Digest: a signed publication's SHA-256 of a file as a ContentDigest,
// so that it joins the content hash on the one pass over a download's bytes.
// Owns its hasher; one thread.
#pragma once

#include "formats/content_digest.h"
#include "formats/sha256.h"

namespace rovane::formats {

class Sha256Digest final : public ContentDigest {
  public:
    static constexpr std::string_view KIND = "sha256";

    std::string_view Kind() const override { return KIND; }
    void Update(const uint8_t* data, size_t size) override {
        _hasher.Update(std::span<const uint8_t>(data, size));
    }
    std::string Text() const override { return _hasher.HexSoFar(); }
    void Reset() override { _hasher = Sha256(); }

  private:
    Sha256 _hasher;
};

}  // namespace rovane::formats
