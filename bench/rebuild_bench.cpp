// Rebuild of a 1 GiB data file after a download (512 packed files of 2 MiB,
// 4 of them replaced) beside the same rebuild without the check of the kept
// records (as the merge was before it checked them), `cp` and `cat` of the
// same bytes, in the same run and on the same file system. The rebuild syncs
// its result before renaming it into place, so `cp` is measured both alone
// and followed by `sync` of the copy, and `cat` (the goal's baseline: it
// reads and writes every byte, as the checked rebuild must) with `sync`.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/binary_reader.h"
#include "base/binary_writer.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "bench/bench_support.h"
#include "formats/utility.h"
#include "launcher/versions.h"
#include "tools/publish/versions_builder.h"

namespace rovane::bench {

namespace {

using formats::VFile;
using launcher::Versions;
using tools::VersionsBuilder;

constexpr int FILE_COUNT = 512;
constexpr size_t FILE_SIZE = size_t(2) << 20;
constexpr int REPLACED = 4;

std::string Name(int i) {
    return base::Format("bundles/b{0:d4}.bundle", i);
}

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
        VersionsBuilder::Build(folder.Path(), names, 1);
        for (const auto& name : names) std::remove((folder / name).c_str());
        for (int i = 0; i < REPLACED; ++i) {
            replacements.push_back(RandomBytes(FILE_SIZE, uint64_t(1000 + i)));
            VFile file;
            file.name = Name(i * 100);
            file.len = int64_t(FILE_SIZE);
            file.hash = formats::Utility::GetCRC32Hash(std::span<const uint8_t>(
                reinterpret_cast<const uint8_t*>(replacements.back().data()), FILE_SIZE));
            newFiles.push_back(file);
        }
    }
};

SaveFolder& Folder() {
    static SaveFolder folder;
    return folder;
}

// One rebuild per repetition, after the downloads are put in place again.
template <typename Rebuild>
void MeasureRebuild(benchmark::State& state, Rebuild&& rebuild) {
    auto& save = Folder();
    std::string res = save.folder / "res";
    base::CapturedLog quiet;
    Versions::LoadVersions(save.folder / "ver", true);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < REPLACED; ++i)
            base::WriteFileAtomic(save.folder / save.newFiles[i].name, save.replacements[i]);
        if (!Versions::LoadDisk(res)) state.SkipWithError("no data file");
        state.ResumeTiming();
        rebuild(res, save.newFiles);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(*base::FileLength(res)));
}

void BM_UpdateDisk(benchmark::State& state) {
    MeasureRebuild(state, [](const std::string& res, const std::vector<VFile>& newFiles) {
        if (!Versions::UpdateDisk(res, newFiles).empty()) std::abort();
    });
}

// The same rebuild as the merge made it before kept records were checked:
// the index, then each loose file and each range of kept neighbours copied
// in the kernel (copy_file_range) without reading them, synced, renamed.
void UncheckedUpdate(const std::string& res, const std::vector<VFile>& newFiles) {
    const std::string dir = base::FolderPart(res);
    launcher::VDisk& disk = Versions::Disk();
    std::vector<const VFile*> kept;
    for (const auto& file : disk.files) {
        bool downloaded = false;
        for (const auto& fresh : newFiles) downloaded = downloaded || fresh.name == file.name;
        if (!downloaded) kept.push_back(&file);
    }
    auto old = base::BinaryReader::OpenFile(res);
    auto writer = base::BinaryWriter::CreateFile(res + ".new");
    writer.WriteInt32(static_cast<int32_t>(newFiles.size() + kept.size()));
    for (const auto& file : newFiles) file.Serialize(writer);
    for (const VFile* file : kept) file->Serialize(writer);
    for (const auto& file : newFiles) {
        auto loose = base::BinaryReader::OpenFile(dir + "/" + file.name);
        writer.CopyFromFile(loose.FileDescriptor(), 0, file.len);
    }
    for (size_t i = 0; i < kept.size();) {
        const int64_t from = kept[i]->offset;
        int64_t length = 0;
        for (;
             i < kept.size() && kept[i]->offset == from + length && length < launcher::VDisk::WRITEBACK_STEP;
             ++i)
            length += kept[i]->len;
        writer.CopyFromFile(old.FileDescriptor(), from, length);
        writer.StartWriteback();
    }
    writer.Sync();
    writer.Close();
    std::rename((res + ".new").c_str(), res.c_str());
    base::SyncFolder(res);
    for (const auto& file : newFiles) std::remove((dir + "/" + file.name).c_str());
}

void BM_UpdateDiskUnchecked(benchmark::State& state) {
    MeasureRebuild(state, UncheckedUpdate);
}

void Copy(benchmark::State& state, const std::string& copy, bool sync) {
    auto& save = Folder();
    std::string res = save.folder / "res";
    std::string command =
        copy == "cat" ? "cat '" + res + "' > '" + res + ".copy'" : "cp '" + res + "' '" + res + ".copy'";
    if (sync) command += " && sync '" + res + ".copy'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("the copy failed");
        state.PauseTiming();
        std::remove((res + ".copy").c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(*base::FileLength(res)));
}

void BM_Cp(benchmark::State& state) {
    Copy(state, "cp", false);
}
void BM_CpAndSync(benchmark::State& state) {
    Copy(state, "cp", true);
}
void BM_CatAndSync(benchmark::State& state) {
    Copy(state, "cat", true);
}

// The repetitions of the rebuild and its baselines take turns (bench_support.h).
#define REBUILD_BENCH(name)                    \
    BENCHMARK(name)                            \
        ->Unit(benchmark::kMillisecond)        \
        ->UseRealTime()                        \
        ->Iterations(1)                        \
        ->Repetitions(9)                       \
        ->ComputeStatistics("min", bench::Min) \
        ->ReportAggregatesOnly(true)
REBUILD_BENCH(BM_UpdateDisk);
REBUILD_BENCH(BM_UpdateDiskUnchecked);
REBUILD_BENCH(BM_Cp);
REBUILD_BENCH(BM_CpAndSync);
REBUILD_BENCH(BM_CatAndSync);

}  // namespace

}  // namespace rovane::bench

int main(int argc, char** argv) {
    return rovane::bench::InterleavedMain(argc, argv);
}
