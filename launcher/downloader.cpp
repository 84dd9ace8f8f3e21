#include "launcher/downloader.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <stdexcept>

#include "base/concat.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/core/field_table.h"
#include "engine/core/time.h"
#include "launcher/mirror_list.h"

namespace rovane::launcher {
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

Downloader::~Downloader() {
    ReleaseAll();
}

double Downloader::Now() {
    return engine::Time::realtimeSinceStartup();
}

void Downloader::OnDestroy() {
    ReleaseAll();
}

// Records and their requests point at each other while a transfer runs;
// disposing every record ends the transfers and breaks those links.
void Downloader::ReleaseAll() {
    for (auto& download : _tostart) download->Dispose();
    for (auto& download : _progressing) download->Dispose();
}

Downloader::Record::Part Downloader::Share(const std::string& text, std::string_view name) {
    const bool withName = !name.empty() && text.ends_with(name);
    std::string part = text.substr(0, text.size() - (withName ? name.size() : 0));
    auto [found, added] = _partIndex.try_emplace(std::move(part), static_cast<uint32_t>(_parts.size()));
    if (added) _parts.push_back(found->first);
    Record::Part shared;
    shared.part = found->second;
    shared.withName = withName ? 1 : 0;
    return shared;
}

std::string Downloader::Text(const Record::Part& part, const Record& record) const {
    return part.withName ? base::Concat(_parts[part.part], record.name()) : _parts[part.part];
}

std::string Downloader::TempPath(const Record& record) const {
    const std::string savePath = SavePath(record);
    const size_t slash = savePath.find_last_of("/\\");
    return base::Concat(
        slash == std::string::npos ? std::string_view() : std::string_view(savePath).substr(0, slash), "/",
        record.hash());
}

void Downloader::AddDownload(const std::string& url, const std::string& filename, const std::string& savePath,
                             const std::string& hash, int64_t len, const std::string& sha256,
                             std::shared_ptr<MirrorList> mirrors, const std::string& serverPath,
                             bool droppable, bool staged) {
    Download check;
    check.name = filename;
    check.savePath = savePath;
    check.hash = hash;
    if (auto unsafe = check.UnsafeTarget()) throw std::invalid_argument(*unsafe);
    Record record;
    record._text = base::Concat(filename, hash, sha256);
    record._nameLength = static_cast<uint32_t>(filename.size());
    record._hashLength = static_cast<uint32_t>(hash.size());
    record.len = len;
    record.droppable = droppable;
    record.staged = staged;
    record._url = Share(url, filename);
    record._savePath = Share(savePath, filename);
    record._serverPath = Share(serverPath, filename);
    if (mirrors) {
        if (_mirrorLists.empty() || _mirrorLists.back() != mirrors)
            _mirrorLists.push_back(std::move(mirrors));
        record._mirrors = static_cast<uint32_t>(_mirrorLists.size());
    }
    record._capped = bandwidthCap() != nullptr;
    // A temporary file longer than the record holds nothing useful beyond
    // `len`: counted as complete (its check then fails and the loss is added).
    const int64_t held =
        std::clamp<int64_t>(base::FileLength(check.tempPath()).value_or(0), 0, std::max<int64_t>(len, 0));
    size += std::max<int64_t>(len, 0) - held;
    // Counted as held until the record starts, so that a record waiting
    // beyond the window does not pull the progress below zero.
    record.position = held;
    record._held = held;
    _totalLength += std::max<int64_t>(len, 0);
    _settled += held;
    _records.push_back(std::move(record));
}

std::shared_ptr<Download> Downloader::Make(int32_t id) {
    const Record& record = _records[static_cast<size_t>(id)];
    auto download = std::make_shared<Download>();
    download->id = id;
    download->url = Url(record);
    download->name = record.name();
    download->savePath = SavePath(record);
    download->hash = record.hash();
    download->len = record.len;
    download->sha256 = record.sha256();
    download->position = record.position;
    download->droppable = record.droppable;
    download->staged = record.staged;
    download->completed = [this](Download& done) { OnFinished(done); };
    download->writeFault = writeFault;
    if (record._capped) download->bandwidthCap = _cap;
    if (record._mirrors > 0) {
        download->mirrors = _mirrorLists[record._mirrors - 1];
        download->serverPath = Text(record._serverPath, record);
        download->mirror = record._mirror;
    }
    return download;
}

void Downloader::Keep(const Download& download) {
    Record* record = RecordOf(download);
    if (record == nullptr) return;
    record->position = download.position;
    record->_mirror = static_cast<uint32_t>(download.mirror);
    if (Url(*record) != download.url) record->_url = Share(download.url, record->name());
}

std::shared_ptr<Download> Downloader::InWindow(int32_t id) const {
    auto same = [&](const auto& other) { return other->id == id; };
    auto queued = std::find_if(_tostart.begin(), _tostart.end(), same);
    if (queued != _tostart.end()) return *queued;
    auto running = std::find_if(_progressing.begin(), _progressing.end(), same);
    return running != _progressing.end() ? *running : nullptr;
}

int64_t Downloader::Position(int32_t id) const {
    if (auto download = InWindow(id)) return download->position;
    return id >= 0 && static_cast<size_t>(id) < _records.size() ? _records[static_cast<size_t>(id)].position
                                                                : 0;
}

std::string Downloader::DropReason(int32_t id) const {
    auto reason = _dropReasons.find(id);
    return reason != _dropReasons.end() ? reason->second : std::string();
}

Downloader::Record* Downloader::RecordOf(const Download& download) {
    if (download.id < 0 || static_cast<size_t>(download.id) >= _records.size()) return nullptr;
    return &_records[static_cast<size_t>(download.id)];
}

Downloader::RecordState* Downloader::StateOf(const Download& download) {
    Record* record = RecordOf(download);
    // A record that succeeded needs no more of it.
    if (record == nullptr || record->succeeded) return nullptr;
    auto [found, added] = _states.try_emplace(
        download.id, RecordState{RetryPolicy(Now, _seed + static_cast<uint64_t>(download.id)), false,
                                 record->_held, 0, 0, 0, RateFloor()});
    if (added) {
        found->second.retry.initialDelay = retryDelay;
        found->second.retry.maxDelay = maxRetryDelay;
    }
    return &found->second;
}

int64_t Downloader::Counted(const Download& download) {
    return std::clamp<int64_t>(download.position, 0, std::max<int64_t>(download.len, 0));
}

void Downloader::Recount(Download& download, int64_t bytes) {
    download.position = std::clamp<int64_t>(bytes, 0, std::max<int64_t>(download.len, 0));
    Record* record = RecordOf(download);
    if (record == nullptr || download.position >= record->_held) return;
    // Bytes fetched in this update and lost are simply not held any more;
    // bytes held from before that are lost were never in `size`.
    size += record->_held - download.position;
    record->_held = download.position;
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
    return download.id >= 0 && static_cast<size_t>(download.id) < _records.size() &&
           _records[static_cast<size_t>(download.id)].succeeded;
}

void Downloader::StartDownload() {
    base::Debug::Log("StartDownload");
    _tostart.clear();
    // A record that reported success has moved its file into place and cannot
    // report again, so the successes of this manager's records still count.
    _finishedIndex = _succeededCount;
    _lastSize = 0;
    Restart();
}

void Downloader::Restart() {
    _startTime = engine::Time::realtimeSinceStartup();
    _lastTime = 0;
    _started = true;
    // A restart is an explicit retry: a failed record starts again at the
    // next update instead of after its wait, and failures count anew.
    for (auto& [id, state] : _states) state.retry.Reset();
    _repeating = DownloadTrouble{};
    _troubled = false;
    // The window: the first maxDownloads records that have not succeeded, in
    // the order added. Records that were running were replaced by fresh
    // transfers made from their entries, so they resume from their temporary files.
    _downloadIndex = 0;
    int32_t queued = 0;
    const int32_t count = static_cast<int32_t>(_records.size());
    while (_downloadIndex < count && queued < std::max(maxDownloads, 0)) {
        const int32_t id = _downloadIndex;
        ++_downloadIndex;
        if (_records[static_cast<size_t>(id)].succeeded) continue;
        // A record still queued or running keeps its place in the window.
        if (!Queued(id)) _tostart.push_back(Make(id));
        ++queued;
    }
}

void Downloader::Stop() {
    base::Debug::Log("== Enter Stop ==");
    _tostart.clear();
    for (auto& download : _progressing) {
        download->Complete(true);
        Leave(*download);
        // The entry holds what the temporary file holds, until it starts again.
        Keep(*download);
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
    _records.clear();
    _parts.clear();
    _partIndex.clear();
    _mirrorLists.clear();
    _tostart.clear();
    _states.clear();
    _dropReasons.clear();
    _succeededCount = 0;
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
    Record* record = RecordOf(download);
    if (record == nullptr || record->succeeded) return;
    record->succeeded = true;
    // The entry names the mirror that served it.
    Keep(download);
    ++_succeededCount;
    _states.erase(download.id);
    // The transfer is still in its own call; it goes once that is over.
    _retired.push_back(download.shared_from_this());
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
    const int32_t count = static_cast<int32_t>(_records.size());
    while (_downloadIndex < count &&
           (_records[static_cast<size_t>(_downloadIndex)].succeeded || Queued(_downloadIndex))) {
        ++_downloadIndex;
    }
    if (_downloadIndex < count) {
        _tostart.push_back(Make(_downloadIndex));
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

bool Downloader::Queued(int32_t id) const {
    return InWindow(id) != nullptr;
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
    // Transfers that succeed in this pass are released as soon as their
    // start returns; those retired before it may still be in their calls.
    const size_t retired = _retired.size();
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
        if (_retired.size() > retired) _retired.resize(retired);
    }
}

void Downloader::Enter(const Download& download) {
    _settled -= Counted(download);
}

void Downloader::Leave(const Download& download) {
    _settled += Counted(download);
}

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
                base::Debug::LogError(
                    base::Format("Download Error: {0}, {1}", download->url, download->error));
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
    if (Record* record = RecordOf(download); record != nullptr && !record->succeeded) {
        record->dropped = true;
        _dropReasons[download.id] = download.error;
    }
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
    // No call of a transfer is under way between frames.
    _retired.clear();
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
    if (downloadSize >= 1048576)
        return base::Format("{0:f2}MB", static_cast<float>(downloadSize) * BYTES_2_MB);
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

}  // namespace rovane::launcher
