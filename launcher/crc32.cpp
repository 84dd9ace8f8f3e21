/*
 * Computes CRC-32 checksums, piece by piece through an object or at once through Compute(). The
 * default polynomial goes to the fast kernel; another one gets its own table and the bytewise
 * kernel. The running state stays uninverted between pieces, and the inversion comes at the end,
 * in HashFinal() and Compute().
 */
#include "launcher/crc32.h"

#include <bit>
#include <stdexcept>

#include "launcher/crc32_kernels.h"

namespace Rovane::Core {

constinit const CRC32::Table CRC32::_defaultTable = CRC32::MakeTable(CRC32::DefaultPolynomial);

CRC32::CRC32() : CRC32(DefaultPolynomial, DefaultSeed) {}

CRC32::CRC32(uint32_t polynomial, uint32_t seed)
    : _isDefault(polynomial == DefaultPolynomial), _seed(seed), _hash(seed) {
    if constexpr (std::endian::native != std::endian::little)
        throw std::runtime_error("Not supported on Big Endian processors");
    _table = _isDefault ? _defaultTable : MakeTable(polynomial);
}

void CRC32::Initialize() { _hash = _seed; }

uint32_t CRC32::Update(const Table& table, bool isDefault, uint32_t state, const uint8_t* data, size_t size) {
    if (isDefault) return detail::Crc32Fast(state, data, size);
    return detail::Crc32Bytewise(table.data(), state, data, size);
}

void CRC32::HashCore(std::span<const uint8_t> bytes) { HashCore(bytes.data(), bytes.size()); }

void CRC32::HashCore(const void* bytes, size_t count) {
    _hash = Update(_table, _isDefault, _hash, static_cast<const uint8_t*>(bytes), count);
}

// Most significant byte first: 0x12345678 gives 12 34 56 78. The state is left as it is, so
// hashing can go on; Initialize() starts a new message.
std::array<uint8_t, 4> CRC32::HashFinal() const {
    uint32_t v = ~_hash;
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

uint32_t CRC32::Compute(std::span<const uint8_t> bytes) { return Compute(DefaultPolynomial, DefaultSeed, bytes); }

// `seed` is the raw starting state, not an earlier result: to go on from a result r, pass ~r.
uint32_t CRC32::Compute(uint32_t seed, std::span<const uint8_t> bytes) {
    return Compute(DefaultPolynomial, seed, bytes);
}

uint32_t CRC32::Compute(uint32_t polynomial, uint32_t seed, std::span<const uint8_t> bytes) {
    if (polynomial == DefaultPolynomial) return ~detail::Crc32Fast(seed, bytes.data(), bytes.size());
    Table table = MakeTable(polynomial);
    return ~detail::Crc32Bytewise(table.data(), seed, bytes.data(), bytes.size());
}

}  // namespace Rovane::Core
