/*
 * Keeps the running value uninverted between chunks; Text formats the inverted value without
 * ending the digest.
 */
#include "formats/crc32_digest.h"

#include "formats/crc32_kernels.h"
#include "formats/utility.h"

namespace rovane::formats {

void Crc32Digest::Update(const uint8_t* data, size_t size) {
    _state = detail::Crc32Fast(_state, data, size);
}

std::string Crc32Digest::Text() const {
    return Utility::ToHash(Value());
}

}  // namespace rovane::formats
