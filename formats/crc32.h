// CRC32: the streaming hasher behind content hash texts (reflected
// polynomial 0xEDB88320, seed 0xFFFFFFFF, result inverted). The 256-entry
// table of the default polynomial is built once at compile time and shared by
// every hasher (_defaultTable); hashers with the default polynomial run the
// fastest kernel the processor offers (see crc32_kernels.h), which gives the
// same results as the table. A hasher owns its running value; use one per
// thread. The static Compute functions are pure and callable from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace rovane::formats {

class CRC32 {
  public:
    static constexpr uint32_t DefaultPolynomial = 0xEDB88320u;
    static constexpr uint32_t DefaultSeed = 0xFFFFFFFFu;
    static constexpr int HashSize = 32;
    using Table = std::array<uint32_t, 256>;

    // Throws std::runtime_error("Not supported on Big Endian processors") on one.
    CRC32();
    CRC32(uint32_t polynomial, uint32_t seed);

    // Restarts the running value at the seed.
    void Initialize();
    void HashCore(std::span<const uint8_t> bytes);
    void HashCore(const void* bytes, size_t count);
    // The inverted running value, most significant byte first.
    std::array<uint8_t, 4> HashFinal() const;
    // The inverted running value as a number.
    uint32_t Value() const { return ~_hash; }

    static uint32_t Compute(std::span<const uint8_t> bytes);
    static uint32_t Compute(uint32_t seed, std::span<const uint8_t> bytes);
    static uint32_t Compute(uint32_t polynomial, uint32_t seed, std::span<const uint8_t> bytes);

    // The default checksum of A followed by B from the checksums of A and B
    // (each computed alone, with the default seed) and the length of B, so
    // that the pieces of one file can be hashed apart (on several threads)
    // and joined.
    static uint32_t Combine(uint32_t crcA, uint32_t crcB, uint64_t lengthB);

    // The 256-entry table of a reflected polynomial.
    static constexpr Table MakeTable(uint32_t polynomial) {
        Table table{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t v = i;
            for (int bit = 0; bit < 8; ++bit) v = (v & 1) ? (v >> 1) ^ polynomial : v >> 1;
            table[i] = v;
        }
        return table;
    }
    static const Table& DefaultTable() { return _defaultTable; }

  private:
    static uint32_t Update(const Table& table, bool isDefault, uint32_t state, const uint8_t* data,
                           size_t size);

    static const Table _defaultTable;

    Table _table;
    bool _isDefault;
    uint32_t _seed;
    uint32_t _hash;
};

}  // namespace rovane::formats
