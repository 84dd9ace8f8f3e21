// The content hash of a 1 GiB file: `rovane hash FILE` beside
// `cat FILE > /dev/null` of the same file in the same run (both whole
// processes, the file in the page cache); in process the hash (in segments on
// several threads, and on one thread) beside a plain loop of 128 KiB reads
// (what cat does); and the hashes of 10,000 files of 16 KiB one after the
// other beside plain reads of the same files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/sequential_file.h"
#include "bench/bench_support.h"
#include "bench/child_process.h"
#include "formats/crc32.h"
#include "formats/utility.h"

namespace rovane::bench {

namespace {

// The 1 MiB blocks of BigFile divide this evenly, so the fill loop ends after exactly 1,024 writes
// and the file has this length to the byte, which the checks in BM_HashOneThread and BM_ReadLoop
// compare against.
constexpr int64_t FILE_SIZE = int64_t(1) << 30;

struct BigFile {
    base::TemporaryFolder folder{"rovane-hash-bench"};
    // Initialised from `folder`, so it has to stay declared after it: members are initialised in
    // declaration order.
    std::string path = folder / "big.bin";
    BigFile() {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 131,072 words of 8 bytes make 1 MiB per write.
        std::vector<uint64_t> block(1 << 17);
        // The state carries over from block to block, so the blocks differ. It must not start at
        // zero, because shifts and exclusive ors of zero stay zero; being fixed, it gives the same
        // bytes in every run.
        uint64_t state = 88172645463325252ull;
        for (int64_t written = 0; written < FILE_SIZE; written += int64_t(block.size() * 8)) {
            for (auto& word : block) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                word = state;
            }
            if (::write(fd, block.data(), block.size() * 8) != ssize_t(block.size() * 8)) break;
        }
        ::close(fd);
    }
};

// Built on the first call and shared by the benchmarks of the big file, so the 1 GiB is written
// once per process.
BigFile& File() {
    static BigFile file;
    return file;
}

constexpr int SMALL_FILES = 10000;
constexpr size_t SMALL_SIZE = 16 * 1024;

struct SmallFiles {
    base::TemporaryFolder folder{"rovane-hash-bench-small"};
    std::vector<std::string> paths;
    SmallFiles() {
        std::string bytes(SMALL_SIZE, '\0');
        for (int i = 0; i < SMALL_FILES; ++i) {
            // Changes one byte in 64 and leaves the rest zero. The value is cut to a byte, so file
            // 0 starts 0, 64, 128, 192 at those places and file 1 starts 1, 65, 129, 193.
            for (size_t j = 0; j < bytes.size(); j += 64) bytes[j] = char(i + j);
            paths.push_back(folder.Path() + "/f" + std::to_string(i));
            int fd = ::open(paths.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
            ::close(fd);
        }
    }
};

SmallFiles& Small() {
    static SmallFiles files;
    return files;
}

// The size of `buffer` is the size of each read request. A read error ends the loop just as the
// end of the file does, and shows up as a total that differs from `expected`.
bool ReadWhole(const std::string& path, std::vector<char>& buffer, int64_t expected) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int64_t total = 0;
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += n;
    ::close(fd);
    return total == expected;
}

template <typename Work>
void Timed(benchmark::State& state, Work&& work) {
    // Makes the file before the clock starts; otherwise the first iteration would include writing
    // 1 GiB.
    File();
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        if (!work()) {
            state.SkipWithError("the command failed");
            // After SkipWithError the loop must be left by hand; returning also skips the
            // throughput figure.
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    state.SetBytesProcessed(state.iterations() * FILE_SIZE);
}

void BM_RovaneHash(benchmark::State& state) {
    Timed(state, [] {
        return bench::RunChild({ROVANE_BINARY_DIR "/rovane", "hash", File().path}).exitCode == 0;
    });
}

void BM_Cat(benchmark::State& state) {
    Timed(state, [] { return bench::RunChild({"cat", File().path}).exitCode == 0; });
}

void BM_HashInProcess(benchmark::State& state) {
    // Eight characters of hash text count as success; the value itself is not compared.
    Timed(state, [] { return formats::Utility::GetFileCRC32Hash(File().path).size() == 8; });
}

void BM_HashOneThread(benchmark::State& state) {
    Timed(state, [] {
        base::SequentialFile file(File().path);
        formats::CRC32 hasher;
        return file.ForEachPiece([&](const uint8_t* data, size_t size) { hasher.HashCore(data, size); }) ==
               FILE_SIZE;
    });
}

void BM_ReadLoop(benchmark::State& state) {
    Timed(state, [] {
        // Allocated within the timed work, whereas BM_ReadSmallFiles keeps one buffer for all its
        // files.
        std::vector<char> buffer(128 * 1024);
        return ReadWhole(File().path, buffer, FILE_SIZE);
    });
}

template <typename Work>
void TimedSmall(benchmark::State& state, Work&& work) {
    Small();
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        for (const auto& path : Small().paths) {
            if (!work(path)) {
                state.SkipWithError("a file could not be read");
                return;
            }
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    // One iteration is a pass over all the files: 10,000 times 16,384 is 163,840,000 bytes.
    state.SetBytesProcessed(state.iterations() * SMALL_FILES * int64_t(SMALL_SIZE));
}

void BM_HashSmallFiles(benchmark::State& state) {
    TimedSmall(state,
               [](const std::string& path) { return formats::Utility::GetFileCRC32Hash(path).size() == 8; });
}

void BM_ReadSmallFiles(benchmark::State& state) {
    std::vector<char> buffer(128 * 1024);
    TimedSmall(state, [&](const std::string& path) { return ReadWhole(path, buffer, SMALL_SIZE); });
}

// The repetitions of every benchmark take turns (bench_support.h).
#define HASH_BENCH(name)                       \
    BENCHMARK(name)                            \
        ->Unit(benchmark::kMillisecond)        \
        ->UseManualTime()                      \
        ->Iterations(3)                        \
        ->Repetitions(5)                       \
        ->ComputeStatistics("min", bench::Min) \
        ->ReportAggregatesOnly(true)
// Each repetition reports the mean of its 3 iterations, so "min" is the lowest of 5 such means and
// not the fastest of 15 single passes.
HASH_BENCH(BM_Cat);
HASH_BENCH(BM_RovaneHash);
HASH_BENCH(BM_ReadLoop);
HASH_BENCH(BM_HashInProcess);
HASH_BENCH(BM_HashOneThread);
HASH_BENCH(BM_ReadSmallFiles);
HASH_BENCH(BM_HashSmallFiles);

}  // namespace

}  // namespace rovane::bench

int main(int argc, char** argv) {
    return rovane::bench::InterleavedMain(argc, argv);
}
