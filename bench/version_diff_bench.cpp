// `rovane diff` of two version files of 100,000 records each, 1 % of them
// changed: both files read and compared as the command does, beside a plain
// C++ loop that reads the same bytes and compares them through one hash map,
// producing the same lists (added, changed, removed, downloads). The
// whole command as a process is reported beside them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "bench/bench_support.h"
#include "bench/child_process.h"
#include "formats/utility.h"
#include "formats/version_file.h"
#include "tools/publish/version_diff.h"

namespace rovane::bench {

namespace {

using formats::Utility;
using formats::VersionFile;
using formats::VFile;

// Times three ways of comparing one pair of version files: the library calls, a hand-written
// parser with a single hash map, and the command run as a child process. All three take their
// paths from the one folder that Folder() builds, so they work on identical bytes. The first two
// read both files again in each iteration, which puts parsing inside the measured time, and check
// their result against the number of changes counted while the files were written.
constexpr int RECORDS = 100000;

// Both lists start with a "res" record, so each file holds 100,001 records and the generated ones
// begin at index 1. The member order matters: the two paths are initialised from the folder, which
// must therefore be declared first.
struct DiffFolder {
    base::TemporaryFolder folder{"rovane-diff-bench"};
    std::string oldPath = folder / "old-ver";
    std::string newPath = folder / "new-ver";
    size_t changed = 0;

    DiffFolder() {
        VersionFile before, after;
        before.version = 1;
        after.version = 2;
        VFile res;
        res.name = "res";
        res.len = 1;
        res.hash = "00000000";
        before.files.push_back(res);
        after.files.push_back(res);
        for (int i = 0; i < RECORDS; ++i) {
            VFile file;
            file.name = base::Format("assets_hotupdateresources_ui_{0:d6}.bundle", i);
            file.len = 16384 + i % 4096;
            file.hash = Utility::GetCRC32Hash(std::string_view(base::Format("{0}/1", i)));
            before.files.push_back(file);
            // Picks i = 7, 107, ... 99907, which makes 1,000 changed records. Only the hash is
            // replaced; the length stays equal, so a comparison by length alone would find no
            // change.
            if (i % 100 == 7) {
                file.hash = Utility::GetCRC32Hash(std::string_view(base::Format("{0}/2", i)));
                ++changed;
            }
            after.files.push_back(file);
        }
        before.WriteFile(oldPath);
        after.WriteFile(newPath);
    }
};

// Built on the first call and kept for later ones. The benchmarks call it ahead of their timed
// loops, so writing the files is not measured.
DiffFolder& Folder() {
    static DiffFolder folder;
    return folder;
}

void BM_VersionDiff(benchmark::State& state) {
    DiffFolder& folder = Folder();
    for (auto _ : state) {
        const VersionFile before = VersionFile::ReadFile(folder.oldPath);
        const VersionFile after = VersionFile::ReadFile(folder.newPath);
        const tools::VersionDiff diff = tools::CompareVersions(before.files, after.files);
        if (diff.changed.size() != folder.changed) state.SkipWithError("a wrong count of changed files");
        benchmark::DoNotOptimize(diff);
    }
}

// What a plain program does with the same bytes.
struct PlainRecord {
    std::string name;
    int64_t len = 0;
    std::string hash;
};

struct PlainChange {
    std::string name;
    int64_t oldLen, newLen;
    std::string oldHash, newHash;
};

// Walks the buffer with one cursor that the lambda also advances, so the fields must be read in
// exactly the order they are stored: name, length, hash.
std::vector<PlainRecord> PlainRecords(const std::string& path) {
    const std::string bytes = *base::ReadFile(path);
    const char* at = bytes.data() + 4;  // the version
    auto text = [&at] {
        uint32_t length = 0;
        // The length comes in groups of seven bits, lowest first, and a set high bit means another
        // byte follows. A generated name has 42 characters and needs the single byte 0x2A; 300
        // would be 0xAC 0x02, or 44 + (2 << 7).
        for (int shift = 0;; shift += 7) {
            const auto part = static_cast<uint8_t>(*at++);
            length |= uint32_t(part & 0x7F) << shift;
            if (!(part & 0x80)) break;
        }
        std::string value(at, length);
        at += length;
        return value;
    };
    int32_t count;
    std::memcpy(&count, at, 4);
    at += 4;
    std::vector<PlainRecord> records(static_cast<size_t>(count));
    for (auto& record : records) {
        record.name = text();
        // Copied with memcpy because the strings before it leave the cursor at an arbitrary
        // alignment.
        std::memcpy(&record.len, at, 8);
        at += 8;
        record.hash = text();
    }
    return records;
}

void BM_PlainLoopOneHashMap(benchmark::State& state) {
    DiffFolder& folder = Folder();
    for (auto _ : state) {
        const std::vector<PlainRecord> before = PlainRecords(folder.oldPath);
        const std::vector<PlainRecord> after = PlainRecords(folder.newPath);
        // Maps a name to its index in the old list and whether the new list has it too. The keys
        // are views into the strings of `before`, which must stay unmodified while the map is in
        // use.
        std::unordered_map<std::string_view, std::pair<size_t, bool>> byName;
        // Starts at 1 to leave out the "res" record, as the two loops below do.
        for (size_t i = 1; i < before.size(); ++i) byName[before[i].name] = {i, false};
        std::vector<PlainRecord> added, removed, downloads;
        std::vector<PlainChange> changed;
        size_t unchanged = 0;
        for (size_t i = 1; i < after.size(); ++i) {
            const PlainRecord& record = after[i];
            auto found = byName.find(record.name);
            if (found == byName.end()) {
                added.push_back(record);
            } else {
                found->second.second = true;
                const PlainRecord& old = before[found->second.first];
                if (old.len == record.len && old.hash == record.hash) {
                    ++unchanged;
                    // Skips the push below, so downloads receives just the added and the changed
                    // records.
                    continue;
                }
                changed.push_back({record.name, old.len, record.len, old.hash, record.hash});
            }
            downloads.push_back(record);
        }
        for (size_t i = 1; i < before.size(); ++i) {
            // Each of these names was inserted above, so the lookup adds no entry; a flag still
            // false means the new list lacks the name.
            if (!byName[before[i].name].second) removed.push_back(before[i]);
        }
        if (changed.size() != folder.changed) state.SkipWithError("a wrong count of changed files");
        benchmark::DoNotOptimize(unchanged);
        benchmark::DoNotOptimize(removed);
    }
}

// The whole command, process start and output included.
void BM_RovaneDiffCommand(benchmark::State& state) {
    DiffFolder& folder = Folder();
    for (auto _ : state) {
        // The two files differ, so this relies on the command exiting with 0 when it has found
        // differences.
        if (bench::RunChild({ROVANE_BINARY_DIR "/rovane", "diff", folder.oldPath, folder.newPath}).exitCode !=
            0)
            state.SkipWithError("rovane diff failed");
    }
}

// Seven repetitions of five iterations give 35 timed runs per benchmark, with only the aggregates
// printed.
#define DIFF_BENCHMARK(name)                   \
    BENCHMARK(name)                            \
        ->Unit(benchmark::kMillisecond)        \
        ->Iterations(5)                        \
        ->Repetitions(7)                       \
        ->ComputeStatistics("min", bench::Min) \
        ->ReportAggregatesOnly(true)
DIFF_BENCHMARK(BM_VersionDiff);
DIFF_BENCHMARK(BM_PlainLoopOneHashMap);
DIFF_BENCHMARK(BM_RovaneDiffCommand);

}  // namespace

}  // namespace rovane::bench

int main(int argc, char** argv) {
    return rovane::bench::InterleavedMain(argc, argv);
}
