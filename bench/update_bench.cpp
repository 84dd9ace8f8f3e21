// The whole update through the launcher, in engine frames: 1,000 files of
// 256 KiB from nginx into a device that holds the old edition's data file,
// the rebuild of that data file included; beside it aria2c fetching the same
// files from the same server with three connections (-x3 -j3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "launcher/iupdater.h"
#include "launcher/updater.h"
#include "tests/support/launcher_harness.h"
#include "tests/support/nginx_server.h"
#include "tests/support/published_content.h"

namespace {

namespace fs = std::filesystem;

constexpr int FILES = 1000;
constexpr size_t FILE_SIZE = 256 * 1024;

// A log sink that drops everything: the launcher logs several lines per file.
class QuietLog final : public base::LogSink {
  public:
    void Write(const base::LogEntry&) override {}
};

class CompletionListener final : public Rovane::Interface::IUpdater {
  public:
    void OnStart() override {}
    void OnMessage(const std::string& msg) override { complete = complete || msg == "Update complete"; }
    void OnProgress(float) override {}
    void OnVersion(const std::string&) override {}
    void OnClear() override {}
    bool complete = false;
};

struct Setup {
    Setup() {
        base::Debug::AddSink(quiet);
        testsupport::PublishOptions options;
        options.fillerFiles = FILES;
        options.fillerSize = FILE_SIZE;
        content = testsupport::Publish(root / "content", options);
        // The app ships an older record than the device's, so the launcher
        // goes straight to the server.
        shipped = root / "shipped";
        base::CreateDirectories(shipped);
        fs::copy_file(content.shippedFolder + "/ver", shipped + "/ver");
        std::fstream ver(shipped + "/ver", std::ios::in | std::ios::out | std::ios::binary);
        const char zero[4] = {0, 0, 0, 0};
        ver.write(zero, 4);
        ver.close();
        nginx = std::make_unique<test_support::NginxServer>(content.serverFolder);
        nginx->Start();
    }
    ~Setup() { base::Debug::RemoveSink(quiet); }

    // A device that holds the old edition: its "ver" and "res".
    std::string FreshDevice() {
        const std::string device = root / "device";
        base::RemoveAll(device);
        base::CreateDirectories(device + "/DLC");
        fs::copy_file(content.shippedFolder + "/ver", device + "/DLC/ver");
        fs::copy_file(content.shippedFolder + "/res", device + "/DLC/res");
        return device;
    }

    std::shared_ptr<QuietLog> quiet = std::make_shared<QuietLog>();
    base::TemporaryFolder root{"rovane-update-bench"};
    testsupport::PublishedContent content;
    std::string shipped;
    std::unique_ptr<test_support::NginxServer> nginx;
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void BM_UpdaterWholeUpdate(benchmark::State& state) {
    Setup& setup = Shared();
    int64_t frames = 0;
    for (auto _ : state) {
        testsupport::LauncherRunOptions options;
        options.baseURL = testsupport::PublishedContent::BaseUrl(setup.nginx->BaseUrl());
        options.shippedFolder = setup.shipped;
        options.dataFolder = setup.FreshDevice();
        options.maxDownloads = 3;
        CompletionListener listener;
        testsupport::LauncherHarness launcher(options);
        const auto begin = std::chrono::steady_clock::now();
        launcher.Start();
        // The update screen becomes the listener at the first frame; the
        // benchmark's listener replaces it after that frame.
        launcher.Frame();
        launcher.updater()->SetListener(&listener);
        int64_t ran = 1;
        while (!listener.complete && ran < 10000000) {
            launcher.Frame();
            ++ran;
        }
        const auto end = std::chrono::steady_clock::now();
        frames += ran;
        if (!listener.complete) {
            state.SkipWithError("the update did not complete");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(FILES * FILE_SIZE));
}

void BM_Aria2cSameFiles(benchmark::State& state) {
    Setup& setup = Shared();
    const std::string list = setup.root / "aria2c.txt";
    {
        std::ofstream urls(list);
        for (int i = 0; i < FILES; ++i) {
            urls << testsupport::PublishedContent::BaseUrl(setup.nginx->BaseUrl()) << "Android/"
                 << base::Format("filler_{0:d4}.bin", i) << "\n";
        }
    }
    const std::string out = setup.root / "aria2c";
    const std::string command = base::Format(
        "aria2c -q -x3 -j3 --allow-overwrite=true --auto-file-renaming=false --file-allocation=none -d {0} "
        "-i {1}",
        out, list);
    for (auto _ : state) {
        base::RemoveAll(out);
        base::CreateDirectories(out);
        const auto begin = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const auto end = std::chrono::steady_clock::now();
        if (status != 0) {
            state.SkipWithError("aria2c failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(FILES * FILE_SIZE));
}

}  // namespace

BENCHMARK(BM_UpdaterWholeUpdate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Aria2cSameFiles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_MAIN();
