// Shared pieces of the benchmarks: the smallest of a benchmark's repetitions
// (reported beside Google Benchmark's mean and median: the machine is shared,
// and the minimum is the run least disturbed by others), a main that runs
// the repetitions of all benchmarks interleaved in random order, so that a
// benchmark and its baseline see the same load, and the process's resident
// memory with its peak, and random content. Header-only.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace rovane::bench {

// `size` pseudo-random bytes from `seed` (content no compression or
// deduplication shortens).
inline std::string RandomBytes(size_t size, uint64_t seed) {
    std::string bytes(size, '\0');
    std::mt19937_64 random(seed);
    for (size_t i = 0; i + 8 <= size; i += 8) {
        uint64_t v = random();
        std::memcpy(bytes.data() + i, &v, 8);
    }
    return bytes;
}

inline double Min(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// A "VmRSS:" or "VmHWM:" figure of /proc/self/status, KiB.
inline int64_t StatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::string(key).size()));
    }
    return 0;
}

// The next VmHWM reading starts from the current resident size.
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline int InterleavedMain(int argc, char** argv) {
    std::vector<char*> arguments(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    for (char* argument : arguments) given = given || std::strstr(argument, "random_interleaving") != nullptr;
    if (!given) arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace rovane::bench
