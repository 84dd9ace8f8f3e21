#include "formats/crc32_kernels.h"

#include <array>
#include <cstring>

#include "formats/crc32.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_acle.h>
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace rovane::formats::detail {
namespace {

using Tables8 = std::array<std::array<uint32_t, 256>, 8>;

// tables[k][b]: the running value after byte b followed by k zero bytes.
constexpr Tables8 MakeSlicingTables() {
    Tables8 tables{};
    tables[0] = CRC32::MakeTable(CRC32::DefaultPolynomial);
    for (int k = 1; k < 8; ++k)
        for (int b = 0; b < 256; ++b) {
            uint32_t v = tables[k - 1][b];
            tables[k][b] = (v >> 8) ^ tables[0][v & 0xFF];
        }
    return tables;
}

constexpr Tables8 SLICING = MakeSlicingTables();

uint32_t Slicing8(uint32_t state, const uint8_t* p, size_t n) {
    const auto& t = SLICING;
    while (n >= 8) {
        uint32_t lo =
            (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24) ^ state;
        uint32_t hi = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
        state = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
                t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    return Crc32Bytewise(t[0].data(), state, p, n);
}

#if defined(__x86_64__)

// Folding works on the message as a polynomial over GF(2). A 16-byte block
// loaded little-endian holds the coefficient of x^(127-i) in bit i, so its low
// half carries the high-degree part H and its high half the low part L.
// Moving the block D bits further along the message multiplies it by x^D;
// modulo P that is H*(x^(D+64) mod P) + L*(x^D mod P), a product that fits in
// 128 bits again. In this bit order a carry-less product comes out one bit
// short, which the constants absorb: each is x^(n-1) mod P with its
// coefficient of x^s placed at bit 63-s.
constexpr uint32_t NORMAL_POLYNOMIAL = 0x04C11DB7u;

constexpr uint32_t XPowerModP(unsigned n) {
    uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i) r = (r & 0x80000000u) ? (r << 1) ^ NORMAL_POLYNOMIAL : r << 1;
    return r;
}

constexpr uint64_t Reflect64(uint32_t r) {
    uint64_t v = 0;
    for (int s = 0; s < 32; ++s)
        if ((r >> s) & 1) v |= uint64_t(1) << (63 - s);
    return v;
}

// Multipliers for the low and the high half of a block moved by `bits`.
constexpr uint64_t FoldLow(unsigned bits) {
    return Reflect64(XPowerModP(bits + 63));
}
constexpr uint64_t FoldHigh(unsigned bits) {
    return Reflect64(XPowerModP(bits - 1));
}

constexpr uint64_t K128_LOW = FoldLow(128), K128_HIGH = FoldHigh(128);
constexpr uint64_t K256_LOW = FoldLow(256), K256_HIGH = FoldHigh(256);
constexpr uint64_t K1024_LOW = FoldLow(1024), K1024_HIGH = FoldHigh(1024);
constexpr uint64_t K2048_LOW = FoldLow(2048), K2048_HIGH = FoldHigh(2048);

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The 128-bit remainder R of the message so far, with `tail` bytes still to
// come: the CRC of R's 16 bytes from a zero value is R*x^32 mod P.
__attribute__((target("pclmul,sse4.1"))) uint32_t Finish(__m128i acc, const uint8_t* tail, size_t n) {
    alignas(16) uint8_t block[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(block), acc);
    return Slicing8(Slicing8(0, block, 16), tail, n);
}

__attribute__((target("pclmul,sse4.1"))) uint32_t ClmulFinish(__m128i acc, const uint8_t* p, size_t n) {
    const __m128i k128 = _mm_set_epi64x(int64_t(K128_HIGH), int64_t(K128_LOW));
    while (n >= 16) {
        acc = _mm_xor_si128(Fold(acc, k128), Load(p));
        p += 16;
        n -= 16;
    }
    return Finish(acc, p, n);
}

__attribute__((target("pclmul,sse4.1"))) uint32_t Clmul(uint32_t state, const uint8_t* p, size_t n) {
    if (n < 256) return Slicing8(state, p, n);
    const __m128i k1024 = _mm_set_epi64x(int64_t(K1024_HIGH), int64_t(K1024_LOW));
    const __m128i k128 = _mm_set_epi64x(int64_t(K128_HIGH), int64_t(K128_LOW));
    __m128i x[8];
    for (int i = 0; i < 8; ++i) x[i] = Load(p + 16 * i);
    x[0] = _mm_xor_si128(x[0], _mm_cvtsi32_si128(int(state)));
    p += 128;
    n -= 128;
    while (n >= 128) {
        for (int i = 0; i < 8; ++i) x[i] = _mm_xor_si128(Fold(x[i], k1024), Load(p + 16 * i));
        p += 128;
        n -= 128;
    }
    __m128i acc = x[0];
    for (int i = 1; i < 8; ++i) acc = _mm_xor_si128(Fold(acc, k128), x[i]);
    return ClmulFinish(acc, p, n);
}

#define ROVANE_VCLMUL_TARGET __attribute__((target("vpclmulqdq,avx2,pclmul,sse4.1")))

ROVANE_VCLMUL_TARGET inline __m256i Fold256(__m256i y, __m256i k) {
    return _mm256_xor_si256(_mm256_clmulepi64_epi128(y, k, 0x00), _mm256_clmulepi64_epi128(y, k, 0x11));
}

ROVANE_VCLMUL_TARGET inline __m256i Load256(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Eight 256-bit accumulators, two blocks each: 256 bytes per round.
ROVANE_VCLMUL_TARGET uint32_t VClmul(uint32_t state, const uint8_t* p, size_t n) {
    if (n < 1024) return Clmul(state, p, n);
    const __m256i k2048 =
        _mm256_set_epi64x(int64_t(K2048_HIGH), int64_t(K2048_LOW), int64_t(K2048_HIGH), int64_t(K2048_LOW));
    const __m256i k256 =
        _mm256_set_epi64x(int64_t(K256_HIGH), int64_t(K256_LOW), int64_t(K256_HIGH), int64_t(K256_LOW));
    const __m128i k128 = _mm_set_epi64x(int64_t(K128_HIGH), int64_t(K128_LOW));
    __m256i y[8];
    for (int i = 0; i < 8; ++i) y[i] = Load256(p + 32 * i);
    y[0] = _mm256_xor_si256(y[0], _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, int(state)));
    p += 256;
    n -= 256;
    while (n >= 256) {
        for (int i = 0; i < 8; ++i) y[i] = _mm256_xor_si256(Fold256(y[i], k2048), Load256(p + 32 * i));
        p += 256;
        n -= 256;
    }
    __m256i z = y[0];
    for (int i = 1; i < 8; ++i) z = _mm256_xor_si256(Fold256(z, k256), y[i]);
    __m128i acc = _mm_xor_si128(Fold(_mm256_castsi256_si128(z), k128), _mm256_extracti128_si256(z, 1));
    return ClmulFinish(acc, p, n);
}

bool HasClmul() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}

bool HasVClmul() {
    static const bool has =
        HasClmul() && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("vpclmulqdq");
    return has;
}

#elif defined(__aarch64__)

// Clang declares the ACLE names only for files built for +crc; its builtins
// work under a per-function target. GCC's header enables the names itself.
#if defined(__clang__)
#define ROVANE_ARM_CRC_TARGET __attribute__((target("crc")))
#define ROVANE_CRC32B __builtin_arm_crc32b
#define ROVANE_CRC32D __builtin_arm_crc32d
#else
#define ROVANE_ARM_CRC_TARGET __attribute__((target("+crc")))
#define ROVANE_CRC32B __crc32b
#define ROVANE_CRC32D __crc32d
#endif

ROVANE_ARM_CRC_TARGET uint32_t ArmCrc(uint32_t state, const uint8_t* p, size_t n) {
    while (n > 0 && (reinterpret_cast<uintptr_t>(p) & 7) != 0) {
        state = ROVANE_CRC32B(state, *p++);
        --n;
    }
    while (n >= 32) {
        uint64_t v[4];
        std::memcpy(v, p, sizeof v);
        state = ROVANE_CRC32D(state, v[0]);
        state = ROVANE_CRC32D(state, v[1]);
        state = ROVANE_CRC32D(state, v[2]);
        state = ROVANE_CRC32D(state, v[3]);
        p += 32;
        n -= 32;
    }
    while (n >= 8) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        state = ROVANE_CRC32D(state, v);
        p += 8;
        n -= 8;
    }
    while (n > 0) {
        state = ROVANE_CRC32B(state, *p++);
        --n;
    }
    return state;
}

bool HasArmCrc() {
    static const bool has = (getauxval(AT_HWCAP) & HWCAP_CRC32) != 0;
    return has;
}

#endif

}  // namespace

std::string_view KernelName(Crc32Kernel kernel) {
    switch (kernel) {
        case Crc32Kernel::Bytewise:
            return "table";
        case Crc32Kernel::Slicing8:
            return "slicing-by-8";
        case Crc32Kernel::Clmul:
            return "pclmulqdq";
        case Crc32Kernel::VClmul:
            return "vpclmulqdq-avx2";
        case Crc32Kernel::ArmCrc:
            return "arm-crc32";
    }
    return "unknown";
}

bool KernelAvailable(Crc32Kernel kernel) {
    switch (kernel) {
        case Crc32Kernel::Bytewise:
        case Crc32Kernel::Slicing8:
            return true;
#if defined(__x86_64__)
        case Crc32Kernel::Clmul:
            return HasClmul();
        case Crc32Kernel::VClmul:
            return HasVClmul();
#elif defined(__aarch64__)
        case Crc32Kernel::ArmCrc:
            return HasArmCrc();
#endif
        default:
            return false;
    }
}

std::vector<Crc32Kernel> AvailableKernels() {
    std::vector<Crc32Kernel> kernels;
    for (auto kernel : {Crc32Kernel::Bytewise, Crc32Kernel::Slicing8, Crc32Kernel::Clmul, Crc32Kernel::VClmul,
                        Crc32Kernel::ArmCrc})
        if (KernelAvailable(kernel)) kernels.push_back(kernel);
    return kernels;
}

Crc32Kernel BestKernel() {
    static const Crc32Kernel best = [] {
        for (auto kernel : {Crc32Kernel::VClmul, Crc32Kernel::Clmul, Crc32Kernel::ArmCrc})
            if (KernelAvailable(kernel)) return kernel;
        return Crc32Kernel::Slicing8;
    }();
    return best;
}

uint32_t Crc32Bytewise(const uint32_t* table, uint32_t state, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) state = (state >> 8) ^ table[(state ^ data[i]) & 0xFF];
    return state;
}

uint32_t Crc32Update(Crc32Kernel kernel, uint32_t state, const uint8_t* data, size_t size) {
    switch (kernel) {
        case Crc32Kernel::Bytewise:
            return Crc32Bytewise(CRC32::DefaultTable().data(), state, data, size);
        case Crc32Kernel::Slicing8:
            return Slicing8(state, data, size);
#if defined(__x86_64__)
        case Crc32Kernel::Clmul:
            return Clmul(state, data, size);
        case Crc32Kernel::VClmul:
            return VClmul(state, data, size);
#elif defined(__aarch64__)
        case Crc32Kernel::ArmCrc:
            return ArmCrc(state, data, size);
#endif
        default:
            return Slicing8(state, data, size);
    }
}

uint32_t Crc32Fast(uint32_t state, const uint8_t* data, size_t size) {
    return Crc32Update(BestKernel(), state, data, size);
}

}  // namespace rovane::formats::detail
