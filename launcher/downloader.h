// Downloader: the download manager of one update, a behaviour beside the
// update controller. The controller adds one record per file, starts, stops
// (focus lost, network changed), restarts and clears it. Each frame the
// manager starts the queued records, polls the running ones, restarts every
// record that ended with an error, recomputes the bytes fetched and, at most
// once per `sampleTime` seconds, the speed, reported through `onUpdate`.
// Records run `maxDownloads` at a time in the order added: each success
// queues the next record that has not succeeded. Success is tracked per
// record, so after any stop and restart every record that has not reported
// success runs again and `onFinished` is called once, when the last one does.
//
// The manager owns its records (and through them their transfers); the
// callbacks' targets are not owned. Owned by its scene object; main thread
// only (record callbacks arrive while the engine services web requests).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "launcher/download.h"

namespace Rovane::Core {

class Downloader : public engine::Behaviour {
public:
    static constexpr float BYTES_2_MB = 9.5367431640625e-07f;

    ~Downloader() override;

    int32_t maxDownloads = 3;
    float sampleTime = 0.5f;
    std::function<void(int64_t position, int64_t size, float speed)> onUpdate;
    std::function<void()> onFinished;

    int64_t size = 0;
    int64_t position = 0;
    float speed = 0;

    const std::vector<std::shared_ptr<Download>>& downloads() const { return _downloads; }
    bool started() const { return _started; }
    int32_t finishedIndex() const { return _finishedIndex; }

    // Makes a record for one file and adds the bytes it still needs to
    // `size`. Throws std::invalid_argument for a name, save path or hash that
    // could write outside the save folder.
    void AddDownload(const std::string& url, const std::string& filename, const std::string& savePath,
                     const std::string& hash, int64_t len);
    void StartDownload();
    void Restart();
    void Stop();
    void Clear();
    void OnFinished(Download& download);

    void Update() override;
    void OnDestroy() override;

    static std::string GetDisplaySpeed(float downloadSpeed);
    static std::string GetDisplaySize(int64_t downloadSize);

    // Registers the component type and its stored fields (maxDownloads, sampleTime).
    static void RegisterType();

private:
    bool Succeeded(const Download& download) const;
    // Queued or running already.
    bool InWindow(const Download& download) const;
    // Another running record writes the temporary file this one would use.
    bool TemporaryFileBusy(const Download& download) const;
    void StartQueued();
    void PollRunning();
    void Sample();
    void ReleaseAll();

    std::vector<std::shared_ptr<Download>> _downloads;
    std::vector<std::shared_ptr<Download>> _tostart;
    std::vector<std::shared_ptr<Download>> _progressing;
    std::vector<bool> _succeeded;  // by record id
    int32_t _finishedIndex = 0;
    int32_t _downloadIndex = 0;
    float _startTime = 0;
    float _lastTime = 0;
    int64_t _lastSize = 0;
    bool _started = false;
};

}  // namespace Rovane::Core
