// Forges content with an unchanged CRC-32, the way an attacker would: CRC-32
// is linear over GF(2), so after changing any bytes of a region, four chosen
// bytes of it (found by solving a 32 x 32 linear system) bring the region's
// CRC-32 back. The region's own CRC-32 and the CRC-32 of every larger byte
// string it lies in (a data file that packs it) stay what they were.
// Header-only; pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "formats/utility.h"

namespace rovane::test_support {

inline uint32_t Crc32Of(std::string_view bytes) {
    return formats::Utility::GetCrc(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// `bytes` with the byte at `tamperAt` changed (inverted) and the four bytes
// after it chosen so that the CRC-32 of bytes[begin, begin + length) is the
// original one. Throws std::invalid_argument when the region cannot hold the
// change and its four bytes.
inline std::string ForgeSameCrc(std::string bytes, size_t begin, size_t length, size_t tamperAt) {
    if (tamperAt < begin || tamperAt + 5 > begin + length || begin + length > bytes.size())
        throw std::invalid_argument("the region cannot hold the change");
    auto regionCrc = [&](const std::string& text) {
        return Crc32Of(std::string_view(text).substr(begin, length));
    };
    const uint32_t wanted = regionCrc(bytes);
    bytes[tamperAt] = static_cast<char>(~static_cast<unsigned char>(bytes[tamperAt]));
    const size_t fix = tamperAt + 1;
    // Column i: how bit i of the four fixing bytes changes the CRC-32.
    const uint32_t base = regionCrc(bytes);
    std::array<uint32_t, 32> columns{};
    for (int bit = 0; bit < 32; ++bit) {
        std::string flipped = bytes;
        flipped[fix + bit / 8] = static_cast<char>(flipped[fix + bit / 8] ^ (1 << (bit % 8)));
        columns[bit] = regionCrc(flipped) ^ base;
    }
    // Solve sum(x_i * column_i) = base ^ wanted: reduce the columns to
    // distinct leading bits (keeping which columns each row combines), then
    // each leading bit of the target says whether its row takes part.
    std::array<uint32_t, 32> rows = columns;
    std::array<uint32_t, 32> combos{};
    std::array<int, 32> pivots{};
    for (int i = 0; i < 32; ++i) combos[i] = 1u << i;
    int count = 0;
    for (int pivot = 31; pivot >= 0 && count < 32; --pivot) {
        int found = -1;
        for (int r = count; r < 32 && found < 0; ++r)
            if (rows[r] >> pivot & 1u) found = r;
        if (found < 0) continue;
        std::swap(rows[count], rows[found]);
        std::swap(combos[count], combos[found]);
        for (int r = 0; r < 32; ++r) {
            if (r != count && (rows[r] >> pivot & 1u)) {
                rows[r] ^= rows[count];
                combos[r] ^= combos[count];
            }
        }
        pivots[count++] = pivot;
    }
    uint32_t target = base ^ wanted;
    uint32_t chosen = 0;
    for (int r = 0; r < count; ++r) {
        if (target >> pivots[r] & 1u) {
            target ^= rows[r];
            chosen ^= combos[r];
        }
    }
    if (target != 0) throw std::logic_error("no four bytes restore the CRC-32");
    for (int bit = 0; bit < 32; ++bit) {
        if (chosen >> bit & 1u)
            bytes[fix + bit / 8] = static_cast<char>(bytes[fix + bit / 8] ^ (1 << (bit % 8)));
    }
    return bytes;
}

}  // namespace rovane::test_support
