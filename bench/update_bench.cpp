// Whole updates through the launcher, in an engine paced at 60 frames per
// second of real time, beside curl fetching the same files from the same
// loopback nginx with 8 transfers at a time (--parallel --parallel-max 8), in
// the same run. The device holds the old edition's "ver" and "res"; every
// filler file is new on the server: 1,000 of 256 KiB, 1,000 of 4 KiB, 10,000
// of 16 KiB and 4 of 256 MiB. The whole update's baseline is curl followed by
// cat of the fetched files into one file and sync of it (curl_cat_sync_ms).
// Per launcher run: the whole update (start to "Update complete",
// the rebuild of the data file included) as the time, the download phase
// ("StartDownload" to "OnFinished": every file fetched, verified and in
// place) with the time before and after it, the frames, and the growth of the
// process's peak resident memory; per curl run its peak resident memory.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "bench/bench_support.h"
#include "bench/child_process.h"
#include "launcher/iupdater.h"
#include "launcher/updater.h"
#include "tests/support/launcher_harness.h"
#include "tests/support/nginx_server.h"
#include "tests/support/published_content.h"

namespace rovane::bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int CONNECTIONS = 8;

// Drops the launcher's lines (several per file) and notes when the download
// phase begins and ends and when the update completes.
class PhaseLog final : public base::LogSink {
  public:
    void Write(const base::LogEntry& entry) override {
        std::optional<Clock::time_point>* mark = entry.text == "StartDownload"               ? &_begin
                                                 : entry.text == "OnFinished"                ? &_end
                                                 : entry.text == "OnMessage:Update complete" ? &_complete
                                                                                             : nullptr;
        if (mark == nullptr) return;
        std::lock_guard lock(_mutex);
        if (!*mark) *mark = Clock::now();
    }
    void Clear() {
        std::lock_guard lock(_mutex);
        _begin.reset();
        _end.reset();
        _complete.reset();
    }
    // Seconds from `start` to the download phase, of it, and from its end to "Update complete".
    struct Phases {
        double before = 0, downloads = 0, after = 0;
    };
    Phases Seconds(Clock::time_point start) const {
        std::lock_guard lock(_mutex);
        auto seconds = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double>(b - a).count();
        };
        Phases phases;
        if (_begin) phases.before = seconds(start, *_begin);
        if (_begin && _end) phases.downloads = seconds(*_begin, *_end);
        if (_end && _complete) phases.after = seconds(*_end, *_complete);
        return phases;
    }

  private:
    mutable std::mutex _mutex;
    std::optional<Clock::time_point> _begin;
    std::optional<Clock::time_point> _end;
    std::optional<Clock::time_point> _complete;
};

class CompletionListener final : public launcher::IUpdater {
  public:
    void OnStart() override {}
    void OnMessage(const std::string& msg) override { complete = complete || msg == "Update complete"; }
    void OnProgress(float) override {}
    void OnVersion(const std::string&) override {}
    void OnClear() override {}
    bool complete = false;
};

std::shared_ptr<PhaseLog> Log() {
    static std::shared_ptr<PhaseLog> log = [] {
        auto sink = std::make_shared<PhaseLog>();
        base::Debug::AddSink(sink);
        return sink;
    }();
    return log;
}

// One workload published once: both editions, the app's shipped files (with
// an older record than the device's, so the launcher goes straight to the
// server), nginx serving the new edition, and curl's list of the same files.
struct Workload {
    Workload(int files, size_t size) : files(files), size(size) {
        Log();
        rovane::test_support::PublishOptions options;
        options.fillerFiles = files;
        options.fillerSize = size;
        content = rovane::test_support::Publish(root / "content", options);
        shipped = root / "shipped";
        base::CreateDirectories(shipped);
        fs::copy_file(content.shippedFolder + "/ver", shipped + "/ver");
        std::fstream ver(shipped + "/ver", std::ios::in | std::ios::out | std::ios::binary);
        const char zero[4] = {0, 0, 0, 0};
        ver.write(zero, 4);
        ver.close();
        nginx = std::make_unique<rovane::test_support::NginxServer>(content.serverFolder);
        nginx->Start();
        baseUrl = rovane::test_support::PublishedContent::BaseUrl(nginx->BaseUrl());
        curlList = root / "curl.txt";
        std::ofstream list(curlList);
        for (int i = 0; i < files; ++i) {
            const std::string name = base::Format("filler_{0:d4}.bin", i);
            list << "url = \"" << baseUrl << "Android/" << name << "\"\noutput = \"" << (root / "curl") << "/"
                 << name << "\"\n";
        }
    }

    // A device that holds the old edition: its "ver" and "res".
    std::string FreshDevice() {
        const std::string device = root / "device";
        base::RemoveAll(device);
        base::CreateDirectories(device + "/DLC");
        fs::copy_file(content.shippedFolder + "/ver", device + "/DLC/ver");
        fs::copy_file(content.shippedFolder + "/res", device + "/DLC/res");
        return device;
    }

    int files;
    size_t size;
    base::TemporaryFolder root{"rovane-update-bench"};
    rovane::test_support::PublishedContent content;
    std::string shipped;
    std::unique_ptr<rovane::test_support::NginxServer> nginx;
    std::string baseUrl;
    std::string curlList;
};

// One workload at a time lies on the disk: the largest takes several GiB.
Workload& Published(int files, size_t size) {
    static std::unique_ptr<Workload> current;
    if (!current || current->files != files || current->size != size) {
        current.reset();
        current = std::make_unique<Workload>(files, size);
    }
    return *current;
}

// The whole update through the launcher. Returns false when it did not complete.
bool RunLauncher(Workload& workload, double& seconds, PhaseLog::Phases& phases, int64_t& frames,
                 int64_t& peakGrowth) {
    rovane::test_support::LauncherRunOptions options;
    options.baseURL = workload.baseUrl;
    options.shippedFolder = workload.shipped;
    options.dataFolder = workload.FreshDevice();
    options.maxDownloads = CONNECTIONS;
    options.realTime = true;
    CompletionListener listener;
    Log()->Clear();
    // Freed memory goes back first, so the peak shows what this run holds.
    ::malloc_trim(0);
    bench::ResetPeakMemory();
    const int64_t before = bench::StatusKiB("VmRSS:");
    const auto begin = Clock::now();
    bool complete = false;
    {
        rovane::test_support::LauncherHarness launcher(options);
        launcher.Start();
        // The update screen becomes the listener at the first frame; the
        // benchmark's replaces it after that frame.
        launcher.engine().RunFrame();
        launcher.updater()->SetListener(&listener);
        complete = launcher.RunPaced([&] { return listener.complete; }, 600);
        seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        frames = launcher.engine().frameCount();
    }
    peakGrowth = bench::StatusKiB("VmHWM:") - before;
    phases = Log()->Seconds(begin);
    return complete;
}

// curl fetching the same files (`seconds`), then, as the whole update's
// baseline, cat packing them into one file and sync making it durable
// (`packed`: the seconds of all three). Returns false when one failed.
bool RunCurl(Workload& workload, double& seconds, double& packed, long& maxRss) {
    const std::string out = workload.root / "curl";
    base::RemoveAll(out);
    base::CreateDirectories(out);
    std::vector<std::string> cat = {"cat"};
    for (int i = 0; i < workload.files; ++i) cat.push_back(out + "/" + base::Format("filler_{0:d4}.bin", i));
    const std::string merged = workload.root / "merged";
    const auto begin = Clock::now();
    auto result = bench::RunChild({"curl", "--parallel", "--parallel-max", std::to_string(CONNECTIONS),
                                   "--silent", "--show-error", "--fail", "-K", workload.curlList});
    seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    const bool fetched = result.exitCode == 0;
    const bool merge = fetched && bench::RunChild(std::move(cat), merged).exitCode == 0 &&
                       bench::RunChild({"sync", merged}).exitCode == 0;
    packed = std::chrono::duration<double>(Clock::now() - begin).count();
    maxRss = result.maxRssKiB;
    base::RemoveAll(out);
    base::RemoveAll(merged);
    return merge;
}

// Each repetition runs the launcher and curl once, in turns; the time is the
// launcher's whole update, the counters give curl's time beside it and the
// ratio of the two, so that min and median of each come out of the same runs.
void BM_Update(benchmark::State& state) {
    Workload& workload =
        Published(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)) << 10);
    for (auto _ : state) {
        double launcher = 0, curl = 0, packed = 0;
        PhaseLog::Phases phases;
        int64_t frames = 0, peakGrowth = 0;
        long curlRss = 0;
        if (!RunLauncher(workload, launcher, phases, frames, peakGrowth)) {
            state.SkipWithError("the update did not complete");
            break;
        }
        if (!RunCurl(workload, curl, packed, curlRss)) {
            state.SkipWithError("curl, cat or sync failed");
            break;
        }
        state.SetIterationTime(launcher);
        state.counters["curl_ms"] = curl * 1000;
        state.counters["before_ms"] = phases.before * 1000;
        state.counters["downloads_ms"] = phases.downloads * 1000;
        state.counters["after_ms"] = phases.after * 1000;
        state.counters["curl_cat_sync_ms"] = packed * 1000;
        state.counters["whole_per_curl"] = launcher / curl;
        state.counters["whole_per_curl_cat_sync"] = launcher / packed;
        state.counters["downloads_per_curl"] = phases.downloads / curl;
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["peakRssGrowthKiB"] = static_cast<double>(peakGrowth);
        state.counters["curlMaxRssKiB"] = static_cast<double>(curlRss);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * (state.range(1) << 10));
}

// Arguments: files, KiB per file.
BENCHMARK(BM_Update)
    ->ArgNames({"files", "KiB"})
    ->Args({1000, 256})
    ->Args({1000, 4})
    ->Args({10000, 16})
    ->Args({4, 256 * 1024})
    ->Args({100000, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::Min)
    ->ReportAggregatesOnly(true);

}  // namespace

}  // namespace rovane::bench

BENCHMARK_MAIN();
