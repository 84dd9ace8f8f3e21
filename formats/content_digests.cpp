/*
 * Feeds each piece of a file to a list of digests in one pass and counts the bytes.
 */
#include "formats/content_digests.h"

#include "base/sequential_file.h"

namespace rovane::formats {

ContentDigests::ContentDigests() {
    auto crc32 = std::make_unique<Crc32Digest>();
    // Taken before the move; it points at the heap object, so it stays valid when the vector
    // grows.
    _crc32 = crc32.get();
    _digests.push_back(std::move(crc32));
}

void ContentDigests::Add(std::unique_ptr<ContentDigest> digest) {
    if (digest) _digests.push_back(std::move(digest));
}

void ContentDigests::Update(const uint8_t* data, size_t size) {
    for (auto& digest : _digests) digest->Update(data, size);
    // Counted once per piece, not per digest: 100 bytes through two digests add 100.
    _bytes += static_cast<int64_t>(size);
}

int64_t ContentDigests::UpdateFromFile(const std::string& path, int64_t length) {
    // Returns before the file is opened, so a missing file raises no error here.
    if (length <= 0) return 0;
    base::SequentialFile file(path);
    return file.ForEachPiece([this](const uint8_t* data, size_t size) { Update(data, size); }, length);
}

void ContentDigests::Reset() {
    for (auto& digest : _digests) digest->Reset();
    _bytes = 0;
}

const ContentDigest* ContentDigests::Find(std::string_view kind) const {
    for (const auto& digest : _digests)
        if (digest->Kind() == kind) return digest.get();
    return nullptr;
}

}  // namespace rovane::formats
