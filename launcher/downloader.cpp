#include "launcher/downloader.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/field_table.h"
#include "engine/time.h"

namespace Rovane::Core {

Downloader::~Downloader() { ReleaseAll(); }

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
    _downloads.push_back(download);
    _succeeded.push_back(false);
    auto held = base::FileLength(download->tempPath());
    size += held ? len - *held : len;
    // Counted as held until the record starts, so that a record waiting
    // beyond the window does not pull the progress below zero.
    download->position = held.value_or(0);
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
        if (!Succeeded(*download) && download->id >= 0 && static_cast<size_t>(download->id) < _downloads.size()) {
            _downloads[download->id] = download->Clone();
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
}

void Downloader::OnFinished(Download& download) {
    if (download.id < 0 || static_cast<size_t>(download.id) >= _succeeded.size() || _succeeded[download.id]) return;
    _succeeded[download.id] = true;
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
        if (onFinished) {
            base::Debug::Log("OnFinished");
            onFinished();
        }
        _started = false;
    }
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
    // queues the next) start in the same frame. A record whose temporary file
    // another running record is writing (same content hash in the same
    // folder) waits for it, so the two never write one file together.
    size_t index = 0;
    while (maxDownloads > 0 && index < _tostart.size()) {
        auto download = _tostart[index];
        if (TemporaryFileBusy(*download)) {
            ++index;
            continue;
        }
        download->Start();
        _tostart.erase(_tostart.begin() + static_cast<std::ptrdiff_t>(index));
        _progressing.push_back(download);
    }
}

void Downloader::PollRunning() {
    size_t index = 0;
    while (index < _progressing.size()) {
        auto download = _progressing[index];
        download->Update();
        if (!download->finished()) {
            ++index;
        } else if (download->error.empty()) {
            _progressing.erase(_progressing.begin() + static_cast<std::ptrdiff_t>(index));
            base::Debug::Log("Finish Download：" + download->url);
        } else {
            base::Debug::LogError(base::Format("Download Error: {0}, {1}", download->url, download->error));
            download->Dispose();
            download->Start();
            base::Debug::Log("Retry Download：" + download->url);
            ++index;
        }
    }
}

void Downloader::Sample() {
    int64_t current = size;
    for (const auto& download : _downloads) current += download->position - download->len;
    position = current;
    const float elapsed = engine::Time::realtimeSinceStartup() - _startTime;
    if (elapsed - _lastTime < sampleTime) return;
    speed = static_cast<float>(position - _lastSize) / (elapsed - _lastTime);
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
                           engine::Field<Downloader>("sampleTime", &Downloader::sampleTime)});
    });
}

}  // namespace Rovane::Core
