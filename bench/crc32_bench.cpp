// CRC-32 of a 256 MiB buffer: our kernels beside zlib's crc32 and
// libdeflate's libdeflate_crc32 in the same run.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "formats/crc32.h"
#include "formats/crc32_kernels.h"

namespace rovane::bench {

namespace {

namespace detail = rovane::formats::detail;

constexpr size_t SIZE = size_t(256) << 20;

// The static is filled on the first call and shared by all cases. Each case calls this ahead of
// its timing loop, so the fill is never timed. The fixed seed gives the same bytes in every run.
const std::vector<uint8_t>& Buffer() {
    static const std::vector<uint8_t> buffer = [] {
        std::vector<uint8_t> bytes(SIZE);
        std::mt19937_64 random(7);
        // Each draw fills 8 bytes. SIZE is a multiple of 8, so no tail is left over; another size
        // would leave up to 7 zero bytes at the end.
        for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            uint64_t v = random();
            std::memcpy(bytes.data() + i, &v, 8);
        }
        return bytes;
    }();
    return buffer;
}

void Finish(benchmark::State& state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SIZE));
}

void BM_Kernel(benchmark::State& state, detail::Crc32Kernel kernel) {
    const auto& buffer = Buffer();
    // This must come before the loop, so that a kernel the processor lacks is reported as an error
    // and never called.
    if (!detail::KernelAvailable(kernel)) {
        state.SkipWithError("kernel not available on this processor");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(detail::Crc32Update(kernel, 0xFFFFFFFFu, buffer.data(), SIZE));
    Finish(state);
}

void BM_Compute(benchmark::State& state) {
    const auto& buffer = Buffer();
    for (auto _ : state) benchmark::DoNotOptimize(formats::CRC32::Compute(buffer));
    Finish(state);
}

void BM_Zlib(benchmark::State& state) {
    const auto& buffer = Buffer();
    for (auto _ : state) {
        uLong crc = crc32(0L, Z_NULL, 0);
        const uint8_t* p = buffer.data();
        size_t left = SIZE;
        while (left > 0) {
            // zlib takes the length as a 32-bit uInt, hence pieces of at most 1 GiB. At 256 MiB
            // the loop runs once; it would still cover a SIZE beyond 4 GiB.
            uInt piece = uInt(std::min<size_t>(left, 1u << 30));
            crc = crc32(crc, p, piece);
            p += piece;
            left -= piece;
        }
        benchmark::DoNotOptimize(crc);
    }
    Finish(state);
}

void BM_Libdeflate(benchmark::State& state) {
    const auto& buffer = Buffer();
    for (auto _ : state) benchmark::DoNotOptimize(libdeflate_crc32(0, buffer.data(), SIZE));
    Finish(state);
}

// Correctness guard for the comparison: every implementation must agree.
void BM_Agreement(benchmark::State& state) {
    const auto& buffer = Buffer();
    uint32_t ours = formats::CRC32::Compute(buffer);
    uint32_t theirs = libdeflate_crc32(0, buffer.data(), SIZE);
    // One call is enough here because 2^28 bytes fit in uInt. A SIZE of 4 GiB or more would need
    // the pieces of BM_Zlib.
    uint32_t zlibs = uint32_t(crc32(0L, buffer.data(), uInt(SIZE)));
    // An error set before the loop keeps the loop from running, so a mismatch shows up as a failed
    // case.
    if (ours != theirs || ours != zlibs) state.SkipWithError("implementations disagree");
    for (auto _ : state) benchmark::DoNotOptimize(ours);
}

// One iteration is enough, since the comparison happens before the loop.
BENCHMARK(BM_Agreement)->Iterations(1);
BENCHMARK_CAPTURE(BM_Kernel, table, detail::Crc32Kernel::Bytewise)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK_CAPTURE(BM_Kernel, slicing8, detail::Crc32Kernel::Slicing8)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK_CAPTURE(BM_Kernel, pclmulqdq, detail::Crc32Kernel::Clmul)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);
BENCHMARK_CAPTURE(BM_Kernel, vpclmulqdq, detail::Crc32Kernel::VClmul)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);
BENCHMARK_CAPTURE(BM_Kernel, armcrc, detail::Crc32Kernel::ArmCrc)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Compute)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Zlib)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Libdeflate)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

}  // namespace rovane::bench

BENCHMARK_MAIN();
