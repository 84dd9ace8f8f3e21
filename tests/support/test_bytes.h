// Deterministic pseudo-random bytes for tests and benchmarks (a linear
// congruential sequence), so file contents differ per seed and never repeat
// trivially, and their content hash text.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "formats/utility.h"

namespace rovane::test_support {

inline std::string PatternBytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

inline std::string HashText(const std::string& bytes) {
    return formats::Utility::GetCRC32Hash(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace rovane::test_support
