// Rebuild of a 1 GiB data file after a download (512 packed files of 2 MiB,
// 4 of them replaced) beside `cp` of the same bytes, in the same run and on
// the same file system. The rebuild syncs its result before renaming it into
// place, so `cp` is measured both alone and followed by `sync` of the copy.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "bench/bench_support.h"
#include "launcher/utility.h"
#include "launcher/versions.h"

namespace {

using Rovane::Core::Versions;
using Rovane::Core::VFile;

constexpr int FILE_COUNT = 512;
constexpr size_t FILE_SIZE = size_t(2) << 20;
constexpr int REPLACED = 4;

std::string RandomBytes(size_t size, uint64_t seed) {
    std::string bytes(size, '\0');
    std::mt19937_64 random(seed);
    for (size_t i = 0; i + 8 <= size; i += 8) {
        uint64_t v = random();
        std::memcpy(bytes.data() + i, &v, 8);
    }
    return bytes;
}

std::string Name(int i) { return base::Format("bundles/b{0:d4}.bundle", i); }

// A save folder with a published 1 GiB "res" and its "ver"; made once.
struct SaveFolder {
    base::TemporaryFolder folder{"rovane-rebuild-bench"};
    std::vector<std::string> replacements;
    std::vector<VFile> newFiles;

    SaveFolder() {
        std::vector<std::string> names;
        for (int i = 0; i < FILE_COUNT; ++i) {
            names.push_back(Name(i));
            base::CreateDirectories(folder / "bundles");
            base::WriteFileAtomic(folder / Name(i), RandomBytes(FILE_SIZE, uint64_t(i)));
        }
        Versions::BuildVersions(folder.Path(), names, 1);
        for (const auto& name : names) std::remove((folder / name).c_str());
        for (int i = 0; i < REPLACED; ++i) {
            replacements.push_back(RandomBytes(FILE_SIZE, uint64_t(1000 + i)));
            VFile file;
            file.name = Name(i * 100);
            file.len = int64_t(FILE_SIZE);
            file.hash = Rovane::Core::Utility::GetCRC32Hash(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(replacements.back().data()), FILE_SIZE));
            newFiles.push_back(file);
        }
    }
};

SaveFolder& Folder() {
    static SaveFolder folder;
    return folder;
}

void BM_UpdateDisk(benchmark::State& state) {
    auto& save = Folder();
    std::string res = save.folder / "res";
    base::CapturedLog quiet;
    Versions::LoadVersions(save.folder / "ver", true);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < REPLACED; ++i) base::WriteFileAtomic(save.folder / save.newFiles[i].name, save.replacements[i]);
        if (!Versions::LoadDisk(res)) state.SkipWithError("no data file");
        state.ResumeTiming();
        Versions::UpdateDisk(res, save.newFiles);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(*base::FileLength(res)));
}

void Copy(benchmark::State& state, bool sync) {
    auto& save = Folder();
    std::string res = save.folder / "res";
    std::string command = "cp '" + res + "' '" + res + ".copy'";
    if (sync) command += " && sync '" + res + ".copy'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
        state.PauseTiming();
        std::remove((res + ".copy").c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(*base::FileLength(res)));
}

void BM_Cp(benchmark::State& state) { Copy(state, false); }
void BM_CpAndSync(benchmark::State& state) { Copy(state, true); }

// The repetitions of the rebuild and its baselines take turns (bench_support.h).
#define REBUILD_BENCH(name)                                                                                  \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(9)            \
        ->ComputeStatistics("min", bench::Min)->ReportAggregatesOnly(true)
REBUILD_BENCH(BM_UpdateDisk);
REBUILD_BENCH(BM_Cp);
REBUILD_BENCH(BM_CpAndSync);

}  // namespace

int main(int argc, char** argv) { return bench::InterleavedMain(argc, argv); }
