/*
 * Runs bytes through a CRC value that stays uninverted between calls and is inverted only when a
 * result is handed out. The default polynomial goes to the fast kernels, while other polynomials
 * walk a table built for them. Combine joins separately computed default checksums by polynomial
 * arithmetic, without seeing the data again.
 */
#include "formats/crc32.h"

#include <bit>
#include <stdexcept>

#include "formats/crc32_kernels.h"

namespace rovane::formats {

constinit const CRC32::Table CRC32::_defaultTable = CRC32::MakeTable(CRC32::DefaultPolynomial);

CRC32::CRC32() : CRC32(DefaultPolynomial, DefaultSeed) {}

CRC32::CRC32(uint32_t polynomial, uint32_t seed)
    : _isDefault(polynomial == DefaultPolynomial), _seed(seed), _hash(seed) {
    if constexpr (std::endian::native != std::endian::little)
        throw std::runtime_error("Not supported on Big Endian processors");
    _table = _isDefault ? _defaultTable : MakeTable(polynomial);
}

void CRC32::Initialize() {
    _hash = _seed;
}

// The fast kernels have the default polynomial built in, so any other one must take the bytewise
// walk.
uint32_t CRC32::Update(const Table& table, bool isDefault, uint32_t state, const uint8_t* data, size_t size) {
    if (isDefault) return detail::Crc32Fast(state, data, size);
    return detail::Crc32Bytewise(table.data(), state, data, size);
}

void CRC32::HashCore(std::span<const uint8_t> bytes) {
    HashCore(bytes.data(), bytes.size());
}

void CRC32::HashCore(const void* bytes, size_t count) {
    _hash = Update(_table, _isDefault, _hash, static_cast<const uint8_t*>(bytes), count);
}

std::array<uint8_t, 4> CRC32::HashFinal() const {
    uint32_t v = ~_hash;
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

uint32_t CRC32::Compute(std::span<const uint8_t> bytes) {
    return Compute(DefaultPolynomial, DefaultSeed, bytes);
}

// The seed is the uninverted running value, so continuing from an earlier result needs it inverted
// first: Compute(~Compute(a), b) is the checksum of a followed by b.
uint32_t CRC32::Compute(uint32_t seed, std::span<const uint8_t> bytes) {
    return Compute(DefaultPolynomial, seed, bytes);
}

uint32_t CRC32::Compute(uint32_t polynomial, uint32_t seed, std::span<const uint8_t> bytes) {
    if (polynomial == DefaultPolynomial) return ~detail::Crc32Fast(seed, bytes.data(), bytes.size());
    Table table = MakeTable(polynomial);
    return ~detail::Crc32Bytewise(table.data(), seed, bytes.data(), bytes.size());
}

namespace {

// Polynomials over GF(2) modulo the default polynomial, in the reflected bit
// order of the register: bit 31 is x^0, bit 0 is x^31.
constexpr uint32_t X0 = 1u << 31;

// Adds b times each power of x present in a, multiplying b by x per step. Shifting out bit 0
// (x^31) makes x^32, which the polynomial replaces: 0x40000000 (x) times 1 (x^31) gives
// 0xEDB88320.
constexpr uint32_t MultiplyModP(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    for (uint32_t bit = X0; bit != 0; bit >>= 1) {
        if (a & bit) product ^= b;
        b = (b & 1) ? (b >> 1) ^ CRC32::DefaultPolynomial : b >> 1;
    }
    return product;
}

// x^(2^k) modulo the polynomial, k = 0..63.
constexpr std::array<uint32_t, 64> MakePowers() {
    std::array<uint32_t, 64> powers{};
    powers[0] = X0 >> 1;  // x^1
    for (size_t k = 1; k < powers.size(); ++k) powers[k] = MultiplyModP(powers[k - 1], powers[k - 1]);
    return powers;
}

constexpr std::array<uint32_t, 64> POWERS = MakePowers();

}  // namespace

uint32_t CRC32::Combine(uint32_t crcA, uint32_t crcB, uint64_t lengthB) {
    // crc(A B) = crc(A) * x^(8 * |B|) + crc(B): the seed's and the final
    // inversion's contributions cancel between the two sides.
    uint32_t shift = X0;
    // A byte is 2^3 bits, so k starts at 3. For lengthB = 5, binary 101, the factors x^8 and x^32
    // make x^40; for 0 the shift stays 1 and crcA is unchanged.
    for (size_t k = 3; lengthB != 0 && k < POWERS.size(); lengthB >>= 1, ++k)
        if (lengthB & 1) shift = MultiplyModP(POWERS[k], shift);
    return MultiplyModP(shift, crcA) ^ crcB;
}

}  // namespace rovane::formats
