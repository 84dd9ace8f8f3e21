// The launcher's bookkeeping at 100,000 records.
//
// Load and check: the server's "ver" of 100,000 records is loaded, the
// device's data file (its index; the contents are a hole in a sparse file) is
// loaded, and every record is checked for whether it must be downloaded (1 %
// changed), beside a plain C++ loop that reads the same bytes into a vector
// and a hash map and makes the same check.
//
// Completion: a whole update through the launcher (manual clock, the server's
// files read through file:// URLs) where every queued file already lies
// complete as its temporary file, so the phases are the launcher's own work:
// the preparation ("== Begin PrepareDownloads ==" to "== End
// PrepareDownloads =="), the downloads (each record verified and moved into
// place), and the completion ("OnComplete" to "Update complete": the merge
// into the data file and its reload). The completion with 100,000 queued files
// is to cost about 100 times the one with 1,000. The growth of the process's
// peak resident memory is reported for each, beside the peak resident memory
// of curl fetching the same files (file:// URLs, 8 transfers at a time) in the
// same repetition, after the launcher.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/binary_writer.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "bench/bench_support.h"
#include "bench/child_process.h"
#include "formats/utility.h"
#include "formats/vfile.h"
#include "launcher/iupdater.h"
#include "launcher/updater.h"
#include "launcher/versions.h"
#include "tests/support/launcher_harness.h"

namespace rovane::bench {

namespace {

using Clock = std::chrono::steady_clock;
using formats::Utility;
using formats::VFile;
using launcher::Versions;

constexpr int RECORDS = 100000;

std::string Name(int i) {
    return base::Format("assets_hotupdateresources_ui_{0:d6}.bundle", i);
}

std::string HashOf(int i, int edition) {
    return Utility::GetCRC32Hash(std::string_view(base::Format("{0}/{1}", i, edition)));
}

void WriteRecords(const std::string& path, int32_t version, const std::vector<VFile>& records,
                  bool dataFile) {
    auto writer = base::BinaryWriter::CreateFile(path);
    if (!dataFile) writer.WriteInt32(version);
    VFile::WriteList(writer, records);
    writer.Close();
}

// Load and check -----------------------------------------------------------

struct CheckFolder {
    base::TemporaryFolder folder{"rovane-bookkeeping-bench"};
    std::string save = folder.Path() + "/";
    int changed = 0;

    CheckFolder() {
        std::vector<VFile> device, server;
        VFile res;
        res.name = "res";
        res.len = 1;
        res.hash = "00000000";
        server.push_back(res);
        int64_t contents = 0;
        for (int i = 0; i < RECORDS; ++i) {
            VFile file;
            file.name = Name(i);
            file.len = 16384 + i % 4096;
            file.hash = HashOf(i, 1);
            device.push_back(file);
            contents += file.len;
            if (i % 100 == 7) {
                file.hash = HashOf(i, 2);
                ++changed;
            }
            server.push_back(file);
        }
        WriteRecords(save + "ver", 2, server, false);
        WriteRecords(save + "res", 0, device, true);
        // The contents as a hole: the index is what is read.
        const int64_t length = *base::FileLength(save + "res") + contents;
        if (::truncate((save + "res").c_str(), length) != 0) std::abort();
    }
};

CheckFolder& Check() {
    static CheckFolder folder;
    return folder;
}

void BM_LoadAndCheck(benchmark::State& state) {
    CheckFolder& check = Check();
    base::CapturedLog quiet;
    for (auto _ : state) {
        Versions::Reset();
        auto records = Versions::LoadVersions(check.save + "ver", true);
        Versions::LoadDisk(check.save + "res");
        int fresh = 0;
        for (size_t i = 1; i < records.size(); ++i) {
            if (Versions::IsNew(check.save + records[i].name, records[i].len, records[i].hash)) ++fresh;
        }
        if (fresh != check.changed) state.SkipWithError("a wrong count of new files");
        benchmark::DoNotOptimize(fresh);
    }
    Versions::Reset();
}

// What a plain program would do with the same bytes.
struct PlainRecord {
    std::string name;
    int64_t len = 0;
    std::string hash;
};

class PlainReader {
  public:
    explicit PlainReader(const std::string& path) {
        int fd = ::open(path.c_str(), O_RDONLY);
        // The data file's contents are not read: the index is at its start.
        const size_t wanted =
            std::min<size_t>(static_cast<size_t>(*base::FileLength(path)), size_t(16) << 20);
        _bytes.resize(wanted);
        size_t done = 0;
        while (done < wanted) {
            ssize_t n = ::read(fd, _bytes.data() + done, wanted - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
    }
    int32_t Int32() {
        int32_t v;
        std::memcpy(&v, _bytes.data() + _at, 4);
        _at += 4;
        return v;
    }
    int64_t Int64() {
        int64_t v;
        std::memcpy(&v, _bytes.data() + _at, 8);
        _at += 8;
        return v;
    }
    std::string String() {
        uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t part = static_cast<uint8_t>(_bytes[_at++]);
            length |= uint32_t(part & 0x7F) << shift;
            if (!(part & 0x80)) break;
        }
        std::string text(_bytes.data() + _at, length);
        _at += length;
        return text;
    }
    std::vector<PlainRecord> Records() {
        std::vector<PlainRecord> records(static_cast<size_t>(Int32()));
        for (auto& record : records) {
            record.name = String();
            record.len = Int64();
            record.hash = String();
        }
        return records;
    }

  private:
    std::string _bytes;
    size_t _at = 0;
};

void BM_PlainLoadAndCheck(benchmark::State& state) {
    CheckFolder& check = Check();
    for (auto _ : state) {
        PlainReader ver(check.save + "ver");
        ver.Int32();
        std::vector<PlainRecord> server = ver.Records();
        std::unordered_map<std::string, size_t> serverByName;
        for (size_t i = 0; i < server.size(); ++i) serverByName[server[i].name] = i;
        PlainReader res(check.save + "res");
        std::vector<PlainRecord> device = res.Records();
        std::unordered_map<std::string, size_t> deviceByName;
        for (size_t i = 0; i < device.size(); ++i) deviceByName[device[i].name] = i;
        int fresh = 0;
        for (size_t i = 1; i < server.size(); ++i) {
            auto found = deviceByName.find(server[i].name);
            if (found == deviceByName.end() || device[found->second].len != server[i].len ||
                !Utility::VerifyCrc32Hash(device[found->second].hash, server[i].hash))
                ++fresh;
        }
        if (fresh != check.changed) state.SkipWithError("a wrong count of new files");
        benchmark::DoNotOptimize(fresh);
    }
}

// Completion --------------------------------------------------------------

// Notes when watched lines first appear; drops everything.
class PhaseLog final : public base::LogSink {
  public:
    void Write(const base::LogEntry& entry) override {
        if (std::getenv("BENCH_LOG")) std::fprintf(stderr, "%s\n", entry.text.c_str());
        for (const char* watched : WATCHED) {
            if (entry.text == watched) {
                std::lock_guard lock(_mutex);
                _seen.try_emplace(watched, Clock::now());
            }
        }
    }
    double Between(const char* from, const char* to) const {
        std::lock_guard lock(_mutex);
        auto a = _seen.find(from), b = _seen.find(to);
        if (a == _seen.end() || b == _seen.end()) return 0;
        return std::chrono::duration<double>(b->second - a->second).count();
    }
    void Clear() {
        std::lock_guard lock(_mutex);
        _seen.clear();
    }

    static constexpr const char* BEGIN_PREPARE = "== Begin PrepareDownloads ==";
    static constexpr const char* END_PREPARE = "== End PrepareDownloads ==";
    static constexpr const char* START_DOWNLOAD = "StartDownload";
    static constexpr const char* ON_FINISHED = "OnFinished";
    static constexpr const char* ON_COMPLETE = "OnComplete";
    static constexpr const char* COMPLETE = "OnMessage:Update complete";

  private:
    static constexpr const char* WATCHED[] = {BEGIN_PREPARE, END_PREPARE, START_DOWNLOAD,
                                              ON_FINISHED,   ON_COMPLETE, COMPLETE};
    mutable std::mutex _mutex;
    std::map<std::string, Clock::time_point> _seen;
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

constexpr size_t FILE_SIZE = 1024;

// The server's record of `files` files, the app's shipped record (older than
// the device's), and a device whose data file holds the old edition of every
// file (its index; the contents are a hole) and whose temporary files already
// hold every new one.
struct CompletionFolder {
    explicit CompletionFolder(int files) : files(files) {
        base::CreateDirectories(server);
        base::CreateDirectories(shipped);
        std::vector<VFile> records;
        VFile res;
        res.name = "res";
        res.len = 4;
        const uint8_t empty[4] = {0, 0, 0, 0};
        res.hash = Utility::GetCRC32Hash(std::span<const uint8_t>(empty, 4));
        records.push_back(res);
        for (int i = 0; i < files; ++i) {
            VFile file;
            file.name = Name(i);
            file.len = FILE_SIZE;
            const std::string bytes = Content(i);
            file.hash = Utility::GetCRC32Hash(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
            records.push_back(file);
        }
        WriteRecords(server + "/ver", 2, records, false);
        WriteRecords(shipped + "/ver", 0, {res}, false);
        // The same files on the server, and curl's list of them.
        std::string list;
        for (int i = 0; i < files; ++i) {
            const std::string& name = records[size_t(i) + 1].name;
            WriteLoose(server + "/" + name, Content(i));
            list += base::Format("url = \"file://{0}/{1}\"\noutput = \"{2}/{1}\"\n", server, name, curlOut);
        }
        base::WriteFileAtomic(curlList, list);
        serverRecords = std::move(records);
    }

    // curl fetching the same files; its peak resident memory (KiB), 0 when it
    // failed. A child spawned from this process counts this process's peak
    // as its own, so curl runs under time(1), which reports curl's alone.
    long RunCurl() const {
        base::RemoveAll(curlOut);
        base::CreateDirectories(curlOut);
        const std::string peak = folder.Path() + "/curl.rss";
        auto result =
            bench::RunChild({"/usr/bin/time", "-f", "%M", "-o", peak, "curl", "--parallel", "--parallel-max",
                             "8", "--silent", "--show-error", "--fail", "-K", curlList});
        base::RemoveAll(curlOut);
        const auto text = base::ReadFile(peak);
        return result.exitCode == 0 && text ? std::atol(text->c_str()) : 0;
    }

    // A plain write: the set-up need not survive a crash.
    static void WriteLoose(const std::string& path, const std::string& bytes) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
        ::close(fd);
    }

    std::string Content(int i) const {
        std::string bytes(FILE_SIZE, static_cast<char>(i));
        std::memcpy(bytes.data(), &i, sizeof i);
        return bytes;
    }

    // A device holding version 1 and every new file as its complete temporary file.
    std::string FreshDevice() {
        const std::string device = folder.Path() + "/device";
        base::RemoveAll(device);
        base::CreateDirectories(device + "/DLC");
        std::vector<VFile> old = serverRecords;
        int64_t contents = 0;
        for (size_t i = 1; i < old.size(); ++i) {
            old[i].hash = HashOf(int(i), 1);
            contents += old[i].len;
        }
        WriteRecords(device + "/DLC/ver", 1, old, false);
        WriteRecords(device + "/DLC/res", 0, std::vector<VFile>(old.begin() + 1, old.end()), true);
        if (::truncate((device + "/DLC/res").c_str(), *base::FileLength(device + "/DLC/res") + contents) != 0)
            std::abort();
        for (int i = 0; i < files; ++i) {
            WriteLoose(device + "/DLC/" + serverRecords[size_t(i) + 1].hash, Content(i));
        }
        return device;
    }

    int files;
    base::TemporaryFolder folder{"rovane-completion-bench"};
    std::string server = folder.Path() + "/server/DLC/Android";
    std::string shipped = folder.Path() + "/shipped";
    std::string curlList = folder.Path() + "/curl.txt";
    std::string curlOut = folder.Path() + "/curl";
    std::vector<VFile> serverRecords;
};

void BM_UpdateCompletion(benchmark::State& state) {
    auto log = std::make_shared<PhaseLog>();
    base::Debug::AddSink(log);
    CompletionFolder setup(static_cast<int>(state.range(0)));
    double prepare = 0, downloads = 0, whole = 0;
    int64_t peakGrowth = 0;
    long curlRss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rovane::test_support::LauncherRunOptions options;
        options.baseURL = "file://" + setup.folder.Path() + "/server/DLC/";
        options.shippedFolder = setup.shipped;
        options.dataFolder = setup.FreshDevice();
        options.maxDownloads = 8;
        CompletionListener listener;
        log->Clear();
        // What the last repetition's launcher left in the records' static
        // state goes first, so every repetition grows from the same start.
        Versions::Reset();
        ::malloc_trim(0);
        bench::ResetPeakMemory();
        const int64_t before = bench::StatusKiB("VmRSS:");
        state.ResumeTiming();
        bool complete = false;
        {
            rovane::test_support::LauncherHarness launcher(options);
            launcher.Start();
            launcher.Frame();
            launcher.updater()->SetListener(&listener);
            complete = launcher.RunUntil([&] { return listener.complete; }, 10000000);
        }
        if (!complete) {
            state.SkipWithError("the update did not complete");
            break;
        }
        peakGrowth = std::max(peakGrowth, bench::StatusKiB("VmHWM:") - before);
        prepare += log->Between(PhaseLog::BEGIN_PREPARE, PhaseLog::END_PREPARE);
        downloads += log->Between(PhaseLog::START_DOWNLOAD, PhaseLog::ON_FINISHED);
        whole += log->Between(PhaseLog::BEGIN_PREPARE, PhaseLog::COMPLETE);
        state.SetIterationTime(log->Between(PhaseLog::ON_COMPLETE, PhaseLog::COMPLETE));
        state.PauseTiming();
        curlRss = setup.RunCurl();
        state.ResumeTiming();
        if (curlRss == 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    base::Debug::RemoveSink(log);
    state.counters["prepare_ms"] = benchmark::Counter(prepare * 1000, benchmark::Counter::kAvgIterations);
    state.counters["downloads_ms"] = benchmark::Counter(downloads * 1000, benchmark::Counter::kAvgIterations);
    state.counters["whole_ms"] = benchmark::Counter(whole * 1000, benchmark::Counter::kAvgIterations);
    state.counters["peakRssGrowthKiB"] = static_cast<double>(peakGrowth);
    state.counters["curlMaxRssKiB"] = static_cast<double>(curlRss);
}

BENCHMARK(BM_LoadAndCheck)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::Min)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainLoadAndCheck)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ComputeStatistics("min", bench::Min)
    ->ReportAggregatesOnly(true);
// The time is the completion phase; the counters give the others.
BENCHMARK(BM_UpdateCompletion)
    ->Arg(1000)
    ->Arg(RECORDS)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", bench::Min)
    ->ReportAggregatesOnly(true);

}  // namespace

}  // namespace rovane::bench

BENCHMARK_MAIN();
