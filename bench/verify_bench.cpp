// `rovane verify` of a device holding a 1 GiB data file (512 packed files of
// 2 MiB) beside `cat FILE >/dev/null` of the same file, page cache warm; with
// ROVANE_BENCH_COLD=1 both start from a cold cache (the caches are dropped
// before each repetition, which needs root). And the bytes a repair fetches
// for one damaged 2 MiB record: reported as counters (fetched, and the
// record's length) by BM_RepairOneRecord, which repairs through a loopback
// server.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "bench/bench_support.h"
#include "launcher/data_file_check.h"
#include "launcher/vdisk.h"
#include "launcher/versions.h"
#include "tests/support/holding_server.h"
#include "tools/publish/versions_builder.h"

namespace rovane::bench {

namespace {

using launcher::Versions;
using tools::VersionsBuilder;

constexpr int FILE_COUNT = 512;
constexpr size_t FILE_SIZE = size_t(2) << 20;

std::string Name(int i) {
    return base::Format("b{0:d4}.bundle", i);
}

// A server folder with the published files, "ver" and a 1 GiB "res", and a
// device (data folder) whose DLC/ holds the same "ver" and "res"; made once.
struct Publication {
    base::TemporaryFolder server{"rovane-verify-bench-server"};
    base::TemporaryFolder data{"rovane-verify-bench-device"};
    std::string save = data / "DLC";

    Publication() {
        std::vector<std::string> names;
        for (int i = 0; i < FILE_COUNT; ++i) {
            names.push_back(Name(i));
            base::WriteFileAtomic(server / Name(i), RandomBytes(FILE_SIZE, uint64_t(i)));
        }
        base::CapturedLog quiet;
        VersionsBuilder::Build(server.Path(), names, 1);
        base::CreateDirectories(save);
        for (const char* name : {"ver", "res"}) {
            const std::string command = "cp '" + (server / name) + "' '" + save + "/" + name + "'";
            if (std::system(command.c_str()) != 0) std::abort();
        }
    }
    std::string Res() const { return save + "/res"; }
};

Publication& Device() {
    static Publication publication;
    return publication;
}

void DropCachesWhenCold() {
    const char* cold = std::getenv("ROVANE_BENCH_COLD");
    if (cold == nullptr || std::string(cold) != "1") return;
    ::sync();
    std::ofstream("/proc/sys/vm/drop_caches") << "3";
}

void Run(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        state.PauseTiming();
        DropCachesWhenCold();
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(*base::FileLength(Device().Res())));
}

void BM_Verify(benchmark::State& state) {
    Run(state,
        std::string(ROVANE_BINARY_DIR) + "/rovane verify --data '" + Device().data.Path() + "' >/dev/null");
}

void BM_Cat(benchmark::State& state) {
    Run(state, "cat '" + Device().Res() + "' >/dev/null");
}

// One byte of one 2 MiB record flipped, then repaired from the server.
void BM_RepairOneRecord(benchmark::State& state) {
    auto& device = Device();
    rovane::test_support::HoldingServer http(device.server.Path());
    const int port = http.Start();
    launcher::DataFileCheck::Options options;
    options.saveFolder = device.save;
    options.baseUrl = base::Format("http://127.0.0.1:{0}/", port);
    const launcher::DataFileCheck check(options);
    base::CapturedLog quiet;
    int64_t fetched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        launcher::VDisk disk;
        disk.Load(device.Res());
        const auto& record = disk.files[FILE_COUNT / 2];
        {
            std::fstream res(device.Res(), std::ios::in | std::ios::out | std::ios::binary);
            res.seekp(record.offset + 12345);
            res.put('\x5a');
        }
        http.ClearRequests();
        state.ResumeTiming();
        auto result = check.Check();
        check.Repair(result);
        if (!result.repaired || result.damaged.size() != 1) state.SkipWithError("not repaired");
        fetched = http.BytesSent();
    }
    state.counters["fetched_bytes"] = double(fetched);
    state.counters["record_bytes"] = double(FILE_SIZE);
    state.counters["ver_bytes"] = double(*base::FileLength(device.server / "ver"));
}

// The repetitions of verify and its baseline take turns (bench_support.h).
#define VERIFY_BENCH(name)                     \
    BENCHMARK(name)                            \
        ->Unit(benchmark::kMillisecond)        \
        ->UseRealTime()                        \
        ->Iterations(1)                        \
        ->Repetitions(9)                       \
        ->ComputeStatistics("min", bench::Min) \
        ->ReportAggregatesOnly(true)
VERIFY_BENCH(BM_Verify);
VERIFY_BENCH(BM_Cat);
BENCHMARK(BM_RepairOneRecord)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

}  // namespace rovane::bench

int main(int argc, char** argv) {
    return rovane::bench::InterleavedMain(argc, argv);
}
