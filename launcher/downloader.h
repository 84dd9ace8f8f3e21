// Downloader: the download manager of one update, a behaviour beside the
// update controller. The controller adds one record per file, starts, stops
// (focus lost, network changed), restarts and clears it. Each frame the
// manager starts the queued records, polls the running ones, restarts every
// record that ended with an error, recomputes the bytes fetched and, at most
// once per `sampleTime` seconds, the speed, reported through `onUpdate`.
// Records run `maxDownloads` at a time (the window counts files) in the order
// added: each success queues the next record that has not succeeded and
// starts it at once, also when the success comes while the engine waits for
// the network between frames; failures are handled at the next frame. Success is tracked per
// record, so after any stop and restart every record that has not reported
// success runs again and `onFinished` is called once, when the last one does.
//
// Failed records are restarted, paced: each waits as its RetryPolicy says
// (doubling from `retryDelay` up to `maxRetryDelay`, with jitter; progress
// starts the doubling over; Restart() retries at once). A running transfer
// that delivers nothing for `stallTime` seconds is ended and retried from its
// temporary file, and so is one that delivers fewer than `minBytesPerSecond`
// over `slowTime` seconds (RateFloor), unless the bandwidth cap is what holds
// it down (the cap leaves each running transfer less than the floor). When
// retries fail the same way `troubleAfter` times in a row (any records, no
// success or progress between them; the bytes of a transfer under the floor
// are no progress), the manager stops
// and tells `onTrouble` (the controller asks the user); without `onTrouble` it
// keeps retrying at its pace. `size` is what the update still needs: the
// bytes missing when the records were added, and more only when bytes that
// were already there then (a resumed temporary file) turn out wrong.
// `position` is what of it the device holds now, within 0..`size`: a file
// that fails its check loses its bytes at once, so the position goes back
// by them (it is fetched again) and the total stays as it was.
//
// All records receive at most `maxBytesPerSecond` together (one bandwidth
// cap, shared with the controller's own fetches). With several download
// servers a failed record goes on with the next mirror. A record whose file
// is refused (it passes length and CRC-32 but not its signed SHA-256) on
// every mirror stops the manager, which tells `onRefused`.
//
// Each record is kept as a compact entry (`records()`: its name, hash,
// length, counted bytes, success, and whether it is droppable or was
// dropped; its URL and save path share their folder part with the other
// records); a Download object exists only for the records in the window,
// made when the record is queued and released once it succeeded or the
// manager stopped, so an update of 100,000 files holds a few transfers,
// not 100,000.
//
// A droppable record (a patch: the controller fetches the whole file when it
// cannot be used) that the server answers with an error status, or whose
// file fails its checks, is not retried: it is dropped and counts as ended,
// like a success, with `dropped` set; `size` then counts only the bytes it
// really brought (the manager keeps why: `DropReason`).
//
// The manager owns its records (and through them their transfers); the
// callbacks' targets are not owned. Owned by its scene object; main thread
// only (record callbacks arrive while the engine services web requests).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/net/bandwidth_cap.h"
#include "launcher/download.h"
#include "launcher/rate_floor.h"
#include "launcher/retry_policy.h"

namespace rovane::launcher {

class MirrorList;

// Failures of one kind that repeated: what the manager tells its controller.
struct DownloadTrouble {
    DownloadFailure failure = DownloadFailure::None;
    std::string error;  // the last failure's text
    std::string url;    // of the record that failed last
    int repeats = 0;    // failures in a row
};

class Downloader : public engine::Behaviour {
  public:
    static constexpr float BYTES_2_MB = 9.5367431640625e-07f;
    static constexpr float STALL_TIME = 15;

    Downloader();
    ~Downloader() override;

    int32_t maxDownloads = 3;
    float sampleTime = 0.5f;
    // Seconds without a byte after which a running transfer counts as stalled.
    float stallTime = STALL_TIME;
    // A running transfer slower than this many bytes per second over
    // `slowTime` seconds counts as stalled too; 0: no floor.
    float minBytesPerSecond = static_cast<float>(RateFloor::MIN_BYTES_PER_SECOND);
    float slowTime = static_cast<float>(RateFloor::SLOW_TIME);
    // The pace of retries (RetryPolicy).
    float retryDelay = static_cast<float>(RetryPolicy::INITIAL_DELAY);
    float maxRetryDelay = static_cast<float>(RetryPolicy::MAX_DELAY);
    // Retries failing the same way in a row after which onTrouble is told.
    int32_t troubleAfter = 3;
    std::function<void(int64_t position, int64_t size, float speed)> onUpdate;
    std::function<void()> onFinished;
    // Called (after the manager stopped itself) when failures repeat; the
    // controller resumes with Restart().
    std::function<void(const DownloadTrouble& trouble)> onTrouble;
    // Test seam handed to every record when it is added (Download::writeFault).
    std::function<int(const Download&, size_t bytes)> writeFault;
    // Bytes per second all transfers receive together; 0: no limit.
    int64_t maxBytesPerSecond = 0;
    // Called, after the manager stopped itself, with the record whose file
    // was refused on every mirror.
    std::function<void(const Download& download)> onRefused;

    int64_t size = 0;
    int64_t position = 0;
    float speed = 0;

    // One record, in the order added (its id is its index).
    struct Record {
        std::string_view name() const { return std::string_view(_text).substr(0, _nameLength); }
        std::string_view hash() const { return std::string_view(_text).substr(_nameLength, _hashLength); }
        // The signed digest; empty: none.
        std::string_view sha256() const { return std::string_view(_text).substr(_nameLength + _hashLength); }
        int64_t len = 0;
        // Bytes its temporary file holds, as last known outside the window.
        int64_t position = 0;
        bool succeeded = false;
        // A file that another can stand in for (Download::droppable), and
        // whether it was dropped (it then counts as succeeded too).
        bool droppable = false;
        bool dropped = false;
        // Its checked file stays at its temporary path for the merge (Download::staged).
        bool staged = false;

      private:
        friend class Downloader;
        // A text the records share (`_parts`), followed by the name or not.
        struct Part {
            uint32_t part : 31 = 0;
            uint32_t withName : 1 = 0;
        };
        std::string _text;  // the name, the hash and the signed digest, in one allocation
        int64_t _held = 0;  // bytes it held when added that `size` leaves out
        Part _url, _savePath, _serverPath;
        uint32_t _mirrors = 0;  // 0: none; else an index of `_mirrorLists` plus one
        uint32_t _mirror = 0;
        uint32_t _nameLength = 0;
        uint32_t _hashLength = 0;
        bool _capped = false;
    };

    const std::deque<Record>& records() const { return _records; }
    std::string Url(const Record& record) const { return Text(record._url, record); }
    std::string SavePath(const Record& record) const { return Text(record._savePath, record); }
    // The folder of the save path, "/", then the hash (Download::tempPath).
    std::string TempPath(const Record& record) const;
    // The transfer of a record in the window (queued or running); null for
    // a record outside it.
    std::shared_ptr<Download> InWindow(int32_t id) const;
    // Bytes the record's temporary file holds, as its transfer or its entry says.
    int64_t Position(int32_t id) const;
    // Why a dropped record was dropped (its transfer's error); empty for any other.
    std::string DropReason(int32_t id) const;
    bool started() const { return _started; }
    int32_t finishedIndex() const { return _finishedIndex; }

    // Makes a record for one file and adds the bytes it still needs to
    // `size`; with several download servers, `mirrors` and the file's
    // `serverPath` below a base URL; `droppable` and `staged` as Download's. Throws std::invalid_argument for
    // a name, save path or hash that could write outside the save folder.
    void AddDownload(const std::string& url, const std::string& filename, const std::string& savePath,
                     const std::string& hash, int64_t len, const std::string& sha256 = {},
                     std::shared_ptr<MirrorList> mirrors = nullptr, const std::string& serverPath = {},
                     bool droppable = false, bool staged = false);
    void StartDownload();
    void Restart();
    void Stop();
    void Clear();
    void OnFinished(Download& download);

    void Update() override;
    void OnDestroy() override;

    static std::string GetDisplaySpeed(float downloadSpeed);
    static std::string GetDisplaySize(int64_t downloadSize);

    // The cap for `maxBytesPerSecond`, shared by every transfer of the update
    // (made on first use, its rate following the setting); null without a limit.
    std::shared_ptr<engine::BandwidthCap> bandwidthCap();

    // Registers the component type and its stored fields (maxDownloads,
    // sampleTime, stallTime, minBytesPerSecond, slowTime, retryDelay,
    // maxRetryDelay, troubleAfter, maxBytesPerSecond).
    static void RegisterType();

  private:
    // What the manager keeps of a record that started (by id) until it
    // succeeds, across stops.
    struct RecordState {
        RetryPolicy retry;
        bool waiting = false;     // failed; starts again when `retry` is ready
        int64_t kept = 0;         // most bytes its temporary file has held after a failure
        double lastActivity = 0;  // real time of its start or its last byte
        int64_t lastPosition = 0;
        int refusals = 0;  // files refused in a row (their signed digest differs)
        RateFloor floor;   // of its running transfer
    };

    static double Now();
    Record::Part Share(const std::string& text, std::string_view name);
    std::string Text(const Record::Part& part, const Record& record) const;
    // A transfer for the record, holding what its entry says.
    std::shared_ptr<Download> Make(int32_t id);
    // The transfer leaves the window: its entry keeps its bytes, mirror and URL.
    void Keep(const Download& download);
    // Start() with the bookkeeping: the record counts what its temporary
    // file holds, and the stall clock starts.
    void StartRecord(Download& download);
    // The record now holds `bytes`: its position follows, and bytes it held
    // when added that are gone are still to fetch (`size` grows by them).
    void Recount(Download& download, int64_t bytes);
    // A record that ended with an error: log it, pace its restart, watch for
    // a failure that repeats.
    void NoteFailure(Download& download);
    // A droppable record whose failure no retry mends (an error status, a
    // file that fails its checks).
    static bool MustDrop(const Download& download);
    // Ends a droppable record that left the window: its bytes not fetched
    // leave `size`, and it counts as finished.
    void Drop(Download& download);
    void WatchForStall(Download& download);
    // The rate floor holds: no bandwidth cap leaves the running transfers
    // less than it each.
    bool FloorApplies() const;
    // Bytes of the record counted as fetched: its position within 0..len.
    static int64_t Counted(const Download& download);
    RecordState* StateOf(const Download& download);
    Record* RecordOf(const Download& download);
    bool Succeeded(const Download& download) const;
    // Queued or running already.
    bool Queued(int32_t id) const;
    // Another running record writes the temporary file this one would use.
    bool TemporaryFileBusy(const Download& download) const;
    void StartQueued();
    // A record enters or leaves the window (_progressing): its counted bytes
    // move out of or into _settled.
    void Enter(const Download& download);
    void Leave(const Download& download);
    void PollRunning();
    // A record that failed: the next mirror, and whether its file was
    // refused on every mirror.
    bool NoteMirrorFailure(Download& download);
    void Sample();
    void ReleaseAll();

    // A deque: adding records never moves the ones held, nor needs twice their room.
    std::deque<Record> _records;
    // The texts the records share (folders of URLs and save paths), and
    // the mirror lists, each kept once.
    std::vector<std::string> _parts;
    std::unordered_map<std::string, uint32_t> _partIndex;
    std::vector<std::shared_ptr<MirrorList>> _mirrorLists;
    std::vector<std::shared_ptr<Download>> _tostart;
    std::vector<std::shared_ptr<Download>> _progressing;
    // Transfers that succeeded, kept until no call of theirs is under way.
    std::vector<std::shared_ptr<Download>> _retired;
    std::unordered_map<int32_t, RecordState> _states;       // by record id
    std::unordered_map<int32_t, std::string> _dropReasons;  // by record id, of the dropped ones
    int32_t _succeededCount = 0;
    uint64_t _seed;
    // The failure that repeats, and how often in a row.
    DownloadTrouble _repeating;
    bool _troubled = false;
    std::shared_ptr<engine::BandwidthCap> _cap;
    int32_t _finishedIndex = 0;
    int32_t _downloadIndex = 0;
    float _startTime = 0;
    float _lastTime = 0;
    int64_t _lastSize = 0;
    bool _started = false;
    bool _startingQueued = false;
    bool _polling = false;
    // Sum of every record's length, and of the counted bytes of the records
    // outside the window.
    int64_t _totalLength = 0;
    int64_t _settled = 0;
};

}  // namespace rovane::launcher
