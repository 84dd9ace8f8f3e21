// Downloads 1,000 files of 256 KiB from a local nginx: with the Downloader
// alone driven by engine frames at a fixed rate (frame rate and window as
// arguments), and with aria2c using 3 connections (three files at a time, one
// connection each) fetching the same files, in the same run. Reports the wall
// time per run and the growth of the process's peak resident memory during
// the Downloader's run. The whole update through the launcher beside curl is
// update_bench.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "bench/bench_support.h"
#include "bench/child_process.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "formats/utility.h"
#include "launcher/downloader.h"
#include "tests/support/nginx_server.h"

namespace rovane::bench {

namespace {

// Together 1000 * 256 KiB = 250 MiB per run.
constexpr int FILE_COUNT = 1000;
constexpr size_t FILE_SIZE = 256 * 1024;

// Discards the engine log: the Downloader logs every piece it saves.
class NullSink : public base::LogSink {
  public:
    void Write(const base::LogEntry&) override {}
};

// Writes the files and then starts the server on them. names and hashes run in parallel: entry i
// of both belongs to file i. nginx is declared after root and so is destroyed first, while the
// folder it serves still exists.
struct Served {
    base::TemporaryFolder root{"rovane-download-bench"};
    std::vector<std::string> names;
    std::vector<std::string> hashes;
    std::unique_ptr<rovane::test_support::NginxServer> nginx;

    Served() {
        base::CreateDirectories(root / "www");
        std::string bytes(FILE_SIZE, '\0');
        // The state runs on from file to file, so the files differ in content and a mix-up between
        // them would show in their hashes.
        uint32_t state = 12345;
        for (int i = 0; i < FILE_COUNT; ++i) {
            for (auto& byte : bytes) {
                state = state * 1664525u + 1013904223u;
                // The highest 8 bits are taken because the low bits of this generator repeat after
                // short periods.
                byte = static_cast<char>(state >> 24);
            }
            std::string name = base::Format("f{0}.bin", i);
            // The stream is a temporary, closed at the end of the statement, so each file is
            // complete before the server starts.
            std::ofstream(root / ("www/" + name), std::ios::binary).write(bytes.data(), bytes.size());
            names.push_back(name);
            hashes.push_back(formats::Utility::GetCRC32Hash(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
        }
        nginx = std::make_unique<rovane::test_support::NginxServer>(root / "www");
        nginx->Start();
    }
};

// Made once, on the first call, and shared by both benchmarks, so they fetch the same bytes from
// the same server. Both call it before their loops, which keeps the setup out of the times.
Served& Files() {
    static Served served;
    return served;
}

void BM_Downloader(benchmark::State& state) {
    Served& served = Files();
    auto sink = std::make_shared<NullSink>();
    base::Debug::AddSink(sink);
    int64_t peakGrowth = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // Emptying the folder is not timed. It has to happen in every iteration, so that files
        // from the previous one cannot stand in for a download.
        state.PauseTiming();
        std::string save = served.root / "DLC";
        base::RemoveAll(save);
        base::CreateDirectories(save);
        state.ResumeTiming();

        ::malloc_trim(0);
        // The order matters: free heap memory has just been given back, then the peak mark is
        // reset, and only then is the starting size read. Otherwise memory of an earlier iteration
        // could hide this one's growth.
        bench::ResetPeakMemory();
        const int64_t before = bench::StatusKiB("VmRSS:");
        {
            // The inner block ends the engine's life before the peak is read. That loses nothing,
            // since VmHWM keeps the highest value reached, but the engine's shutdown counts in the
            // time.
            engine::Engine engine;
            engine.targetFrameRate = static_cast<int>(state.range(0));
            auto* downloader = engine::SceneObject::Create("Updater")->AddComponent<launcher::Downloader>();
            downloader->maxDownloads = static_cast<int32_t>(state.range(1));
            bool finished = false;
            // The flag is the only link between the download and the frame loop: Run asks for it
            // and returns once the callback has set it. The callback must be in place before
            // StartDownload.
            downloader->onFinished = [&] { finished = true; };
            for (int i = 0; i < FILE_COUNT; ++i) {
                downloader->AddDownload(served.nginx->BaseUrl() + served.names[i], served.names[i],
                                        save + "/" + served.names[i], served.hashes[i], FILE_SIZE);
            }
            downloader->StartDownload();
            engine.Run([&] { return finished; });
            frames = engine.frameCount();
        }
        peakGrowth = bench::StatusKiB("VmHWM:") - before;
        if (!base::FileExists(save + "/" + served.names.back()))
            state.SkipWithError("the download did not finish");
    }
    base::Debug::RemoveSink(sink);
    // Both counters hold the values of the last iteration, not a sum or a mean.
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["peakRssGrowthKiB"] = static_cast<double>(peakGrowth);
    state.SetBytesProcessed(state.iterations() * FILE_COUNT * static_cast<int64_t>(FILE_SIZE));
}

void BM_Aria2c(benchmark::State& state) {
    Served& served = Files();
    std::string list = served.root / "aria2-input.txt";
    {
        // Each entry is a URL line followed by an indented option line naming the output file. The
        // block closes the stream, so the list is fully written before aria2c reads it.
        std::ofstream input(list);
        for (const auto& name : served.names)
            input << served.nginx->BaseUrl() << name << "\n  out=" << name << "\n";
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::string save = served.root / "aria2";
        base::RemoveAll(save);
        base::CreateDirectories(save);
        state.ResumeTiming();
        // The list carries no checksums, whereas the Downloader is given a hash for each file.
        int code =
            bench::RunChild({"aria2c", "-i", list, "-d", save, "-j", "3", "-x", "1", "--file-allocation=none",
                             "--allow-overwrite=true", "--auto-file-renaming=false", "--summary-interval=0",
                             "--console-log-level=error", "-q"})
                .exitCode;
        if (code != 0) state.SkipWithError("aria2c failed");
    }
    state.SetBytesProcessed(state.iterations() * FILE_COUNT * static_cast<int64_t>(FILE_SIZE));
}

// Arguments: frame rate, maxDownloads.
BENCHMARK(BM_Downloader)
    ->Args({60, 3})
    ->Args({240, 3})
    ->Args({1000, 3})
    ->Args({60, 8})
    ->Args({60, 16})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The work is done in a child process, whose processor time is not counted for this one, so the
// wall clock is what gets reported.
BENCHMARK(BM_Aria2c)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace rovane::bench

BENCHMARK_MAIN();
