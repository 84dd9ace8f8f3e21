/*
 * Turns a downloaded file's bytes into a content hash and, when a SHA-256 is expected, a verdict.
 * Begin() starts a fresh pass and Feed() extends it; Crc32Text() and Verify() both go through
 * DigestsOf(), so a pass that one of them had to read from the file serves the other too.
 */
#include "launcher/content_check.h"

#include "base/format.h"
#include "base/utf8.h"
#include "formats/sha256_digest.h"

namespace rovane::launcher {

std::unique_ptr<formats::ContentDigests> ContentCheck::MakeDigests() const {
    auto digests = std::make_unique<formats::ContentDigests>();
    if (active()) digests->Add(std::make_unique<formats::Sha256Digest>());
    return digests;
}

void ContentCheck::Begin(const std::string& path, int64_t held) {
    _digests = MakeDigests();
    _digests->UpdateFromFile(path, held);
}

void ContentCheck::Feed(std::span<const uint8_t> bytes) {
    if (_digests) _digests->Update(bytes.data(), bytes.size());
}

formats::ContentDigests& ContentCheck::DigestsOf(const std::string& path, int64_t length) {
    // The byte count is what ties the pass to the file: with 700 bytes fed and a length of 1000,
    // the pass is replaced. So is one begun before `sha256` was set, as it lacks that digest.
    if (!_digests || _digests->Bytes() != length ||
        (active() && !_digests->Find(formats::Sha256Digest::KIND))) {
        auto digests = MakeDigests();
        digests->UpdateFromFile(path, length);
        _digests = std::move(digests);
    }
    return *_digests;
}

std::string ContentCheck::Crc32Text(const std::string& path, int64_t length) {
    return DigestsOf(path, length).Crc32().Text();
}

std::optional<std::string> ContentCheck::Verify(const std::string& name, const std::string& path,
                                                int64_t length) {
    if (!active()) return std::nullopt;
    const formats::ContentDigest* sha = DigestsOf(path, length).Find(formats::Sha256Digest::KIND);
    // A missing digest becomes empty text, which cannot equal the non-empty `sha256`, so the file
    // is refused.
    const std::string digest = sha != nullptr ? sha->Text() : std::string();
    if (base::EqualsIgnoreCase(digest, sha256)) return std::nullopt;
    return base::Format(
        "Download File SHA-256 Exception: {0} is not the signed file (SHA-256 {1}, signed {2})", name, digest,
        sha256);
}

}  // namespace rovane::launcher
