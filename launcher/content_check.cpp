#include "launcher/content_check.h"

#include "base/format.h"
#include "base/utf8.h"

namespace Rovane::Core {

void ContentCheck::Begin(const std::string& path, int64_t held) {
    _hasher.reset();
    if (!active()) return;
    _hasher.emplace();
    if (held > 0) Sha256::FeedFileRange(*_hasher, path, 0, held);
}

void ContentCheck::Feed(std::span<const uint8_t> bytes) {
    if (_hasher) _hasher->Update(bytes);
}

std::optional<std::string> ContentCheck::Verify(const std::string& name, const std::string& path,
                                                int64_t length) {
    if (!active()) return std::nullopt;
    // The file is not what was hashed (changed behind the transfer's back):
    // it is judged by its own bytes.
    const std::string digest =
        _hasher && _hasher->length() == length ? _hasher->FinalHex() : Sha256::OfFile(path);
    _hasher.reset();
    if (base::EqualsIgnoreCase(digest, sha256)) return std::nullopt;
    return base::Format(
        "Download File SHA-256 Exception: {0} is not the signed file (SHA-256 {1}, signed {2})", name, digest,
        sha256);
}

}  // namespace Rovane::Core
