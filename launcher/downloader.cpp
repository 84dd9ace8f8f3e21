#include "launcher/downloader.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <stdexcept>

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/field_table.h"
#include "engine/time.h"
#include "launcher/mirror_list.h"

namespace Rovane::Core {
namespace {

// Sets a flag for the length of a scope.
struct Raised {
    explicit Raised(bool& flag) : flag(flag) { flag = true; }
    ~Raised() { flag = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;
    bool& flag;
};

}  // namespace

Downloader::Downloader() : _seed(std::random_device{}()) {}

Downloader::~Downloader() { ReleaseAll(); }

double Downloader::Now() { return engine::Time::realtimeSinceStartup(); }

void Downloader::OnDestroy() { ReleaseAll(); }

// Records and their requests point at each other while a transfer runs;
// disposing every record ends the transfers and breaks those links.
void Downloader::ReleaseAll() {
    for (auto& download : _downloads) download->Dispose();
    for (auto& download : _progressing) download->Dispose();
}

void Downloader::AddDownload(const std::string& url, const std::string& filename, const std::string& savePath,
                             const std::string& hash, int64_t len) {
    auto download = std::make_shared<Download>();
    download->id = static_cast<int32_t>(_downloads.size());
    download->url = url;
    download->name = filename;
    download->savePath = savePath;
    download->hash = hash;
    download->len = len;
    if (auto unsafe = download->UnsafeTarget()) throw std::invalid_argument(*unsafe);
    download->completed = [this](Download& done) { OnFinished(done); };
    download->writeFault = writeFault;
    download->bandwidthCap = bandwidthCap();
    // A temporary file longer than the record holds nothing useful beyond
    // `len`: counted as complete (its check then fails and the loss is added).
    const int64_t held = std::clamp<int64_t>(base::FileLength(download->tempPath()).value_or(0), 0,
                                             std::max<int64_t>(len, 0));
    size += std::max<int64_t>(len, 0) - held;
    // Counted as held until the record starts, so that a record waiting
    // beyond the window does not pull the progress below zero.
    download->position = held;
    _totalLength += std::max<int64_t>(len, 0);
    _settled += held;
    RecordState state{RetryPolicy(Now, _seed + static_cast<uint64_t>(_downloads.size())),
                      false, 0, 0, 0, 0, 0, RateFloor()};
    state.retry.initialDelay = retryDelay;
    state.retry.maxDelay = maxRetryDelay;
    state.kept = held;
    state.held = held;
    _states.push_back(std::move(state));
    _downloads.push_back(download);
    _succeeded.push_back(false);
}

Downloader::RecordState* Downloader::StateOf(const Download& download) {
    if (download.id < 0 || static_cast<size_t>(download.id) >= _states.size()) return nullptr;
    return &_states[static_cast<size_t>(download.id)];
}

int64_t Downloader::Counted(const Download& download) {
    return std::clamp<int64_t>(download.position, 0, std::max<int64_t>(download.len, 0));
}

void Downloader::Recount(Download& download, int64_t bytes) {
    download.position = std::clamp<int64_t>(bytes, 0, std::max<int64_t>(download.len, 0));
    RecordState* state = StateOf(download);
    if (state == nullptr || download.position >= state->held) return;
    // Bytes fetched in this update and lost are simply not held any more;
    // bytes held from before that are lost were never in `size`.
    size += state->held - download.position;
    state->held = download.position;
}

void Downloader::StartRecord(Download& download) {
    download.Start();
    Recount(download, download.position);
    if (RecordState* state = StateOf(download)) {
        state->waiting = false;
        state->lastActivity = Now();
        state->lastPosition = download.position;
        state->floor = RateFloor(minBytesPerSecond, slowTime);
        state->floor.Start(state->lastActivity, download.position);
    }
}

bool Downloader::Succeeded(const Download& download) const {
    return download.id >= 0 && static_cast<size_t>(download.id) < _succeeded.size() && _succeeded[download.id];
}

void Downloader::StartDownload() {
    base::Debug::Log("StartDownload");
    _tostart.clear();
    // A record that reported success has moved its file into place and cannot
    // report again, so the successes of this manager's records still count.
    _finishedIndex = static_cast<int32_t>(std::count(_succeeded.begin(), _succeeded.end(), true));
    _lastSize = 0;
    Restart();
}

void Downloader::Restart() {
    _startTime = engine::Time::realtimeSinceStartup();
    _lastTime = 0;
    _started = true;
    // A restart is an explicit retry: a failed record starts again at the
    // next update instead of after its wait, and failures count anew.
    for (auto& state : _states) state.retry.Reset();
    _repeating = DownloadTrouble{};
    _troubled = false;
    // The window: the first maxDownloads records that have not succeeded, in
    // the order added. Records that were running were replaced by fresh
    // clones in Stop(), so they resume from their temporary files.
    _downloadIndex = 0;
    int32_t queued = 0;
    const int32_t count = static_cast<int32_t>(_downloads.size());
    while (_downloadIndex < count && queued < std::max(maxDownloads, 0)) {
        auto& download = _downloads[_downloadIndex];
        ++_downloadIndex;
        if (Succeeded(*download)) continue;
        // A record still queued or running keeps its place in the window.
        if (!InWindow(*download)) _tostart.push_back(download);
        ++queued;
    }
}

void Downloader::Stop() {
    base::Debug::Log("== Enter Stop ==");
    _tostart.clear();
    for (auto& download : _progressing) {
        download->Complete(true);
        Leave(*download);
        if (!Succeeded(*download) && download->id >= 0 && static_cast<size_t>(download->id) < _downloads.size()) {
            auto clone = download->Clone();
            // The clone holds what the temporary file holds, until it starts.
            clone->position = download->position;
            _downloads[download->id] = std::move(clone);
        }
    }
    _progressing.clear();
    _started = false;
}

void Downloader::Clear() {
    _started = false;
    size = 0;
    position = 0;
    _startTime = 0;
    _lastTime = 0;
    _lastSize = 0;
    _finishedIndex = 0;
    _downloadIndex = 0;
    for (auto& download : _progressing) download->Complete(true);
    ReleaseAll();
    _progressing.clear();
    _downloads.clear();
    _tostart.clear();
    _succeeded.clear();
    _states.clear();
    _repeating = DownloadTrouble{};
    _troubled = false;
    _totalLength = 0;
    _settled = 0;
}

std::shared_ptr<engine::BandwidthCap> Downloader::bandwidthCap() {
    if (maxBytesPerSecond <= 0) return nullptr;
    if (!_cap) {
        _cap = std::make_shared<engine::BandwidthCap>(maxBytesPerSecond);
    } else if (_cap->bytesPerSecond() != maxBytesPerSecond) {
        _cap->SetRate(maxBytesPerSecond);
    }
    return _cap;
}

void Downloader::OnFinished(Download& download) {
    if (download.id < 0 || static_cast<size_t>(download.id) >= _succeeded.size() || _succeeded[download.id]) return;
    _succeeded[download.id] = true;
    // The record leaves the window now, so that the window holds running
    // records only however many finish between two frames. While the
    // per-frame poll walks the window, the poll takes it out instead.
    if (!_polling) {
        auto running = std::find_if(_progressing.rbegin(), _progressing.rend(),
                                    [&](const auto& other) { return other.get() == &download; });
        if (running != _progressing.rend()) {
            _progressing.erase(std::next(running).base());
            Leave(download);
            base::Debug::Log("Finish Download：" + download.url);
        }
    }
    _repeating = DownloadTrouble{};
    if (download.mirrors && !download.dropped) download.mirrors->Succeeded(download.mirror);
    const int32_t count = static_cast<int32_t>(_downloads.size());
    while (_downloadIndex < count && (_succeeded[_downloadIndex] || InWindow(*_downloads[_downloadIndex]))) {
        ++_downloadIndex;
    }
    if (_downloadIndex < count) {
        _tostart.push_back(_downloads[_downloadIndex]);
        ++_downloadIndex;
    }
    ++_finishedIndex;
    if (_finishedIndex == count) {
        _started = false;
        if (onFinished) {
            base::Debug::Log("OnFinished");
            onFinished();
        }
        return;
    }
    // The next record starts from this completion (which may come while the
    // engine waits for the network), not at the next frame.
    if (_started) StartQueued();
}

bool Downloader::InWindow(const Download& download) const {
    auto same = [&](const auto& other) { return other.get() == &download; };
    return std::any_of(_tostart.begin(), _tostart.end(), same) ||
           std::any_of(_progressing.begin(), _progressing.end(), same);
}

bool Downloader::TemporaryFileBusy(const Download& download) const {
    const std::string path = download.tempPath();
    return std::any_of(_progressing.begin(), _progressing.end(), [&](const auto& other) {
        return other.get() != &download && other->running() && other->tempPath() == path;
    });
}

void Downloader::StartQueued() {
    // Records queued while this runs (a record that completes at its start
    // queues the next) start in this same pass, by this loop: a completion
    // inside it does not start a pass of its own, so a run of records that
    // complete at their start never nests. A record whose temporary file
    // another running record is writing (same content hash in the same
    // folder) waits for it, so the two never write one file together.
    if (_startingQueued) return;
    Raised starting(_startingQueued);
    size_t index = 0;
    while (_started && maxDownloads > 0 && index < _tostart.size()) {
        auto download = _tostart[index];
        if (TemporaryFileBusy(*download)) {
            ++index;
            continue;
        }
        _tostart.erase(_tostart.begin() + static_cast<std::ptrdiff_t>(index));
        Enter(*download);
        _progressing.push_back(download);
        StartRecord(*download);
    }
}

void Downloader::Enter(const Download& download) { _settled -= Counted(download); }

void Downloader::Leave(const Download& download) { _settled += Counted(download); }

void Downloader::PollRunning() {
    Raised polling(_polling);
    size_t index = 0;
    while (index < _progressing.size() && _started) {
        auto download = _progressing[index];
        RecordState* state = StateOf(*download);
        if (state != nullptr && state->waiting) {
            if (state->retry.Ready()) {
                StartRecord(*download);
                base::Debug::Log("Retry Download：" + download->url);
            }
            ++index;
            continue;
        }
        download->Update();
        WatchForStall(*download);
        if (!download->finished()) {
            ++index;
        } else if (download->error.empty()) {
            _progressing.erase(_progressing.begin() + static_cast<std::ptrdiff_t>(index));
            Leave(*download);
            base::Debug::Log("Finish Download：" + download->url);
        } else if (MustDrop(*download)) {
            _progressing.erase(_progressing.begin() + static_cast<std::ptrdiff_t>(index));
            Drop(*download);
        } else {
            if (NoteMirrorFailure(*download)) {
                // Refused on every mirror: the controller is told, nothing is retried.
                base::Debug::LogError(base::Format("Download Error: {0}, {1}", download->url, download->error));
                download->Dispose();
                Stop();
                if (onRefused) onRefused(*download);
                return;
            }
            NoteFailure(*download);
            ++index;
        }
    }
    if (_troubled && _started) {
        // Told once per run of failures; the controller decides what comes next.
        Stop();
        DownloadTrouble trouble = _repeating;
        if (onTrouble) onTrouble(trouble);
    }
}

bool Downloader::MustDrop(const Download& download) {
    return download.droppable &&
           (download.failure == DownloadFailure::Server || download.failure == DownloadFailure::Verification);
}

void Downloader::Drop(Download& download) {
    base::Debug::LogWarning(base::Format("Dropped {0}: {1}", download.url, download.error));
    download.Dispose();
    download.dropped = true;
    // What the record did not bring is not fetched: it leaves the total, and
    // the record counts as complete with what it brought.
    const int64_t brought = Counted(download);
    const int64_t unfetched = std::max<int64_t>(download.len, 0) - brought;
    size = std::max<int64_t>(0, size - unfetched);
    _totalLength -= unfetched;
    Leave(download);
    OnFinished(download);
}

void Downloader::WatchForStall(Download& download) {
    RecordState* state = StateOf(download);
    if (state == nullptr || !download.running()) return;
    const double now = Now();
    if (state->floor.TooSlow(now, download.position) && FloorApplies()) {
        download.Abandon(base::Format("The transfer is too slow: under {0} bytes per second for {1} seconds",
                                      minBytesPerSecond, slowTime),
                         DownloadFailure::Slow);
        return;
    }
    if (download.position != state->lastPosition) {
        state->lastPosition = download.position;
        state->lastActivity = now;
        return;
    }
    if (now - state->lastActivity < stallTime) return;
    download.Abandon(base::Format("The transfer stalled: no data for {0} seconds", stallTime));
}

bool Downloader::FloorApplies() const {
    if (!_cap || maxBytesPerSecond <= 0) return true;
    const auto running = std::count_if(_progressing.begin(), _progressing.end(),
                                       [](const auto& download) { return download->running(); });
    return static_cast<double>(_cap->bytesPerSecond()) >=
           minBytesPerSecond * static_cast<double>(std::max<long>(running, 1));
}

void Downloader::NoteFailure(Download& download) {
    base::Debug::LogError(base::Format("Download Error: {0}, {1}", download.url, download.error));
    download.Dispose();
    RecordState* state = StateOf(download);
    if (state == nullptr) return;
    // Progress is what the temporary file keeps: more than after any earlier
    // failure means the transfers get somewhere, so the pace starts over.
    const int64_t kept = base::FileLength(download.tempPath()).value_or(0);
    // A file that failed its check is gone now, not when it starts again.
    Recount(download, kept);
    // What a transfer too slow to use brought in is no progress.
    const bool progressed = kept > state->kept && download.failure != DownloadFailure::Slow;
    state->kept = std::max(state->kept, kept);
    if (progressed) {
        state->retry.Reset();
        _repeating = DownloadTrouble{};
    }
    // A failure repeats when a retry fails again: a record's first failure
    // (a leftover that fails its check, one cut connection) says little.
    const bool retried = state->retry.failures() > 0;
    const double wait = state->retry.Failed();
    state->waiting = true;
    base::Debug::Log(base::Format("Retry in {0:f1} s: {1}", wait, download.url));
    if (!retried) return;

    if (_repeating.repeats > 0 && _repeating.failure == download.failure) {
        ++_repeating.repeats;
    } else {
        _repeating = DownloadTrouble{download.failure, {}, {}, 1};
    }
    _repeating.error = download.error;
    _repeating.url = download.url;
    if (onTrouble && troubleAfter > 0 && _repeating.repeats >= troubleAfter) _troubled = true;
}

bool Downloader::NoteMirrorFailure(Download& download) {
    const size_t mirrors = download.mirrors ? download.mirrors->size() : 1;
    if (download.mirrors) {
        download.mirrors->Failed(download.mirror);
        download.mirror = download.mirrors->Next(download.mirror);
    }
    RecordState* state = StateOf(download);
    if (state == nullptr) return false;
    state->refusals = download.refused ? state->refusals + 1 : 0;
    return download.refused && onRefused && static_cast<size_t>(state->refusals) >= mirrors;
}

void Downloader::Sample() {
    // Only the records in the window move; the others are summed as they
    // leave it (_settled), so a frame costs the window, not every record.
    int64_t counted = _settled;
    for (const auto& download : _progressing) counted += Counted(*download);
    const int64_t missing = _totalLength - counted;
    position = std::clamp<int64_t>(size - missing, 0, std::max<int64_t>(size, 0));
    const float elapsed = engine::Time::realtimeSinceStartup() - _startTime;
    if (elapsed - _lastTime < sampleTime) return;
    // The position never goes back, but a sample right after a restart may
    // start from a lower one than the last run ended with.
    speed = std::max(0.0f, static_cast<float>(position - _lastSize) / (elapsed - _lastTime));
    if (onUpdate) onUpdate(position, size, speed);
    _lastTime = elapsed;
    _lastSize = position;
}

void Downloader::Update() {
    if (!_started) return;
    StartQueued();
    PollRunning();
    Sample();
}

std::string Downloader::GetDisplaySpeed(float downloadSpeed) {
    if (downloadSpeed >= 1048576) return base::Format("{0:f2}MB/s", downloadSpeed * BYTES_2_MB);
    if (downloadSpeed >= 1024) return base::Format("{0:f2}KB/s", downloadSpeed * 0.0009765625f);
    return base::Format("{0:f2}B/s", downloadSpeed);
}

std::string Downloader::GetDisplaySize(int64_t downloadSize) {
    if (downloadSize >= 1048576) return base::Format("{0:f2}MB", static_cast<float>(downloadSize) * BYTES_2_MB);
    if (downloadSize >= 1024) return base::Format("{0:f2}KB", downloadSize / 1024);
    return base::Format("{0:f2}B", downloadSize);
}

void Downloader::RegisterType() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponentType<Downloader>(
            "Downloader", {engine::Field<Downloader>("maxDownloads", &Downloader::maxDownloads),
                           engine::Field<Downloader>("sampleTime", &Downloader::sampleTime),
                           engine::Field<Downloader>("stallTime", &Downloader::stallTime),
                           engine::Field<Downloader>("minBytesPerSecond", &Downloader::minBytesPerSecond),
                           engine::Field<Downloader>("slowTime", &Downloader::slowTime),
                           engine::Field<Downloader>("retryDelay", &Downloader::retryDelay),
                           engine::Field<Downloader>("maxRetryDelay", &Downloader::maxRetryDelay),
                           engine::Field<Downloader>("troubleAfter", &Downloader::troubleAfter),

                           engine::Field<Downloader>("maxBytesPerSecond", &Downloader::maxBytesPerSecond)});
    });
}

}  // namespace Rovane::Core
