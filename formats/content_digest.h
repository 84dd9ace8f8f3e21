// ContentDigest: one digest of a file's content, computed piece by piece as
// the bytes pass (while they are downloaded, copied or read once), so that no
// file is read again only to be checked. Kinds are named ("crc32" is the
// content hash text of the version records); a ContentDigests set feeds one
// pass to every digest that the file is checked by. A digest owns its running
// state; one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rovane::formats {

class ContentDigest {
  public:
    virtual ~ContentDigest() = default;
    virtual std::string_view Kind() const = 0;
    virtual void Update(const uint8_t* data, size_t size) = 0;
    // The text of the digest of every byte since the last Reset(); the
    // digest may go on taking bytes afterwards.
    virtual std::string Text() const = 0;
    virtual void Reset() = 0;
};

}  // namespace rovane::formats
