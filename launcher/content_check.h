// ContentCheck: the checks a download makes of its bytes while they arrive,
// beside the length and content-hash checks of the finished file: with an
// expected SHA-256 (a signed publication's), every byte written to the
// temporary file is hashed as it is written, so the finished file is judged
// without reading it again. A resumed transfer first hashes what its temporary
// file already holds. Without an expected digest it does nothing.
//
// Owned by its Download; main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "launcher/sha256.h"

namespace Rovane::Core {

class ContentCheck {
  public:
    // Lowercase or uppercase hexadecimal; empty: no digest is checked.
    std::string sha256;

    bool active() const { return !sha256.empty(); }

    // A transfer starts with `held` bytes already in the temporary file at
    // `path`: they are hashed first. Throws std::system_error when they
    // cannot be read.
    void Begin(const std::string& path, int64_t held);
    // Bytes written to the temporary file, in order.
    void Feed(std::span<const uint8_t> bytes);
    // After the transfer: why the finished file at `path` (`length` bytes)
    // is not the expected one, or none when it is (or nothing is checked).
    // The file is read again only when its length is not what was hashed.
    std::optional<std::string> Verify(const std::string& name, const std::string& path, int64_t length);

  private:
    std::optional<Sha256> _hasher;
};

}  // namespace Rovane::Core
