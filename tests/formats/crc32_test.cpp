#include "formats/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formats/crc32_kernels.h"

namespace rovane::formats {

namespace {

using formats::CRC32;
namespace detail = rovane::formats::detail;

std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The definition of the checksum, bit by bit, independent of any table.
uint32_t BitwiseCrc(std::span<const uint8_t> bytes) {
    uint32_t v = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        v ^= b;
        for (int i = 0; i < 8; ++i) v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
    }
    return ~v;
}

TEST(CRC32Test, KnownValues) {
    struct Case {
        std::string text;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"abc", 0x352441C2u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CRC32::Compute(Bytes(c.text)), c.crc) << c.text;
        EXPECT_EQ(BitwiseCrc(Bytes(c.text)), c.crc) << c.text;
    }
}

TEST(CRC32Test, TableMatchesDefinition) {
    const auto& table = CRC32::DefaultTable();
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[1], 0x77073096u);
    EXPECT_EQ(table[255], 0x2D02EF8Du);
    EXPECT_EQ(&CRC32().DefaultTable(), &CRC32::DefaultTable());
}

TEST(CRC32Test, HasherStreamsAndFinalIsMostSignificantFirst) {
    CRC32 hasher;
    hasher.Initialize();
    hasher.HashCore(Bytes("a"));
    hasher.HashCore(Bytes("bc"));
    EXPECT_EQ(hasher.HashFinal(), (std::array<uint8_t, 4>{0x35, 0x24, 0x41, 0xC2}));
    hasher.Initialize();
    hasher.HashCore(Bytes("123456789"));
    EXPECT_EQ(hasher.Value(), 0xCBF43926u);
}

TEST(CRC32Test, SeedAndPolynomialOverloads) {
    // Continuing from the running value of "abc" over "def" equals the CRC of "abcdef".
    uint32_t runningAfterAbc = ~CRC32::Compute(Bytes("abc"));
    EXPECT_EQ(CRC32::Compute(runningAfterAbc, Bytes("def")), CRC32::Compute(Bytes("abcdef")));
    // CRC-32C (Castagnoli, reflected 0x82F63B78) check value.
    EXPECT_EQ(CRC32::Compute(0x82F63B78u, 0xFFFFFFFFu, Bytes("123456789")), 0xE3069283u);
    CRC32 castagnoli(0x82F63B78u, 0xFFFFFFFFu);
    castagnoli.HashCore(Bytes("123456789"));
    EXPECT_EQ(castagnoli.Value(), 0xE3069283u);
}

// The checksum of a whole from the checksums of two parts, for every split
// of short and long inputs (lengths whose bits reach far into the powers of x).
TEST(CRC32Test, CombineJoinsTheChecksumsOfTwoParts) {
    std::mt19937_64 random(99);
    std::vector<uint8_t> bytes(300000);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    std::vector<std::pair<size_t, size_t>> cases = {{0, 0},         {0, 1},           {1, 0},     {1, 1},
                                                    {5, 3},         {0, 4096},        {4096, 0},  {7, 65535},
                                                    {65536, 65537}, {100000, 200000}, {299999, 1}};
    for (int i = 0; i < 50; ++i) {
        size_t a = random() % bytes.size();
        cases.emplace_back(a, random() % (bytes.size() - a + 1));
    }
    for (auto [lengthA, lengthB] : cases) {
        std::span<const uint8_t> a(bytes.data(), lengthA);
        std::span<const uint8_t> b(bytes.data() + lengthA, lengthB);
        EXPECT_EQ(CRC32::Combine(CRC32::Compute(a), CRC32::Compute(b), lengthB),
                  CRC32::Compute({bytes.data(), lengthA + lengthB}))
            << lengthA << " + " << lengthB;
    }
    // Long lengths: zeros after A leave a checksum that the bitwise walk confirms.
    std::vector<uint8_t> zeros(1 << 20, 0);
    std::vector<uint8_t> whole = {'a', 'b', 'c'};
    whole.insert(whole.end(), zeros.begin(), zeros.end());
    EXPECT_EQ(CRC32::Combine(CRC32::Compute(Bytes("abc")), CRC32::Compute(zeros), zeros.size()),
              BitwiseCrc(whole));
}

// Every kernel must agree with the reference walk for any length, any
// alignment and any starting value, including the lengths around each
// kernel's block sizes.
TEST(CRC32Test, AllKernelsAgreeOnRandomLengthsAndAlignments) {
    std::mt19937_64 random(12345);
    std::vector<uint8_t> buffer(70000 + 64);
    for (auto& b : buffer) b = static_cast<uint8_t>(random());
    std::vector<size_t> lengths = {0,    1,    3,    7,    8,    15,   16,    17,   31,   63,
                                   127,  128,  129,  255,  256,  257,  511,   512,  1023, 1024,
                                   1025, 2047, 2048, 4095, 4096, 4097, 65536, 70000};
    for (int i = 0; i < 200; ++i) lengths.push_back(random() % 9000);
    auto kernels = detail::AvailableKernels();
    ASSERT_GE(kernels.size(), 2u);
    const uint32_t* table = CRC32::DefaultTable().data();
    for (size_t length : lengths) {
        size_t align = random() % 64;
        uint32_t state = static_cast<uint32_t>(random());
        const uint8_t* data = buffer.data() + align;
        uint32_t expected = detail::Crc32Bytewise(table, state, data, length);
        for (auto kernel : kernels)
            EXPECT_EQ(detail::Crc32Update(kernel, state, data, length), expected)
                << detail::KernelName(kernel) << " length " << length << " align " << align;
    }
    EXPECT_EQ(~detail::Crc32Bytewise(table, 0xFFFFFFFFu, buffer.data(), 70000),
              BitwiseCrc({buffer.data(), 70000}));
}

TEST(CRC32Test, HardwareKernelIsChosenWhenPresent) {
    auto best = detail::BestKernel();
    EXPECT_TRUE(detail::KernelAvailable(best));
#if defined(__x86_64__)
    if (__builtin_cpu_supports("pclmul")) {
        EXPECT_NE(best, detail::Crc32Kernel::Slicing8);
    }
#endif
}

}  // namespace

}  // namespace rovane::formats
