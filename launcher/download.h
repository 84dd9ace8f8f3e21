// Download: one resumable, verified transfer of one resource file. The
// response body streams straight into a temporary file beside the final file,
// named by the expected content hash (so a later start resumes from what it
// holds with a "Range" request); the finished file is checked by length and,
// in Hash mode, content hash, then moved over the final path and `completed`
// is called once. Failures are kept as text in `error` for the download
// manager, which restarts the record; a transfer that broke off keeps its
// temporary file for that restart, one that delivered a wrong file loses it.
//
// The content is checked as it arrives: each piece written to the temporary
// file also goes through the record's one pass of digests (ContentCheck: the
// content hash, and the signed SHA-256 when there is one), which starts from
// the bytes the temporary file held when the transfer resumed; so the
// finished file is checked without being read again (only its length is
// looked up). A file that was not streamed through them (complete before the
// transfer) is read from the disk once, for every digest.
//
// Each failure also says what kind it is (`failure`), so that the manager can
// tell a failure that repeats (a full disk, a server that is gone) from one
// that differs every time. A failed write (a full disk) keeps what reached the
// temporary file, like a broken connection, for a resume once there is room.
// A record of a signed publication also knows its file's SHA-256: the bytes
// are hashed on the same pass, and a finished file of the
// right length and CRC-32 whose digest differs is refused (`refused`): it was
// made to pass the other checks. With several download servers the record
// holds its path below a base URL and the mirror list, and takes its `url`
// from the mirror it uses at each start. A bandwidth cap, when given, is
// shared with the other transfers of its update.
//
// The record is at the same time its web request's body receiver. It owns its
// request and its temporary-file stream and releases both in Dispose(); it
// does not own the target of `completed`. Records live in shared_ptrs (the
// request holds the record as its receiver while the transfer runs). Main
// thread only: receiver calls arrive while the engine services web requests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/bandwidth_cap.h"
#include "engine/net/download_handler.h"
#include "launcher/content_check.h"

namespace rovane::engine {
class WebRequest;
}

namespace rovane::launcher {

// What kind of failure ended a transfer.
enum class DownloadFailure {
    None,
    DiskFull,      // the disk (or the user's quota) is full
    File,          // another failure of the temporary or final file
    Network,       // no connection, cut, timed out, stalled, a short body
    Slow,          // the transfer stayed slower than the download manager's floor
    Server,        // the server answered with an error status
    Verification,  // the finished file has the wrong length or content
};
class Download;
class MirrorList;

// What a record is asked to do: the fields a restart keeps (Download::Clone
// copies them all, whatever is added here). What a transfer finds out (its
// position, error, failure) belongs to the Download.
struct DownloadSettings {
    int32_t id = 0;
    int64_t len = 0;
    std::string hash;
    std::string url;
    std::string name;
    std::string savePath;
    std::function<void(Download&)> completed;
    // Test seam: called before each piece of the body is written to the
    // temporary file with the piece's length; a non-zero errno makes that
    // write fail as the system would (ENOSPC: the disk is full).
    std::function<int(const Download&, size_t bytes)> writeFault;
    // The signed SHA-256 of the file; empty: none is checked.
    std::string sha256;
    // Several download servers: the file's path below a base URL, the
    // mirror used last (an index of `mirrors`); `url` is set at each start.
    std::shared_ptr<MirrorList> mirrors;
    std::string serverPath;
    size_t mirror = 0;
    // Shared with the other transfers of the update; none: no limit.
    std::shared_ptr<engine::BandwidthCap> bandwidthCap;
    // A file that another can stand in for (a patch, for which the whole
    // file comes instead): when the server refuses it or its bytes fail
    // their checks, the manager drops it (`dropped`) instead of retrying.
    bool droppable = false;
    // A file that ends in the data file: once checked it stays at its
    // temporary path, where the merge takes it from, instead of moving to
    // `savePath` (the merge removes it; a start that finds it complete
    // checks it again, as any complete temporary file).
    bool staged = false;
};

class Download : public engine::DownloadHandler,
                 public DownloadSettings,
                 public std::enable_shared_from_this<Download> {
  public:
    Download() = default;
    explicit Download(const DownloadSettings& settings) : DownloadSettings(settings) {}
    ~Download() override;

    std::string error;
    int64_t position = 0;
    // The kind of the failure in `error`; None while all is well.
    DownloadFailure failure = DownloadFailure::None;
    // True after a failure where the file had the right length and CRC-32
    // but not the signed SHA-256.
    bool refused = false;
    // A droppable record the manager gave up on.
    bool dropped = false;

    // The folder of `savePath`, "/", then `hash`.
    std::string tempPath() const;
    // The record ended (success, failure or stop) since its last start.
    bool finished() const { return _finished; }
    bool running() const { return _running; }

    std::string ToString() const;
    void Dispose();
    std::optional<std::vector<uint8_t>> GetData() override { return std::nullopt; }
    bool ReceiveData(const uint8_t* buffer, int dataLength) override;
    void ReceiveContentLength(int64_t contentLength) override;
    void CompleteContent() override;
    float GetProgress() override;
    // A fresh record with the same settings (DownloadSettings); everything
    // else at its initial value.
    std::shared_ptr<Download> Clone() const;

    void Start();
    void Update();
    void Retry();
    void Complete(bool stop);
    // Ends a running transfer that the manager gave up on (it stalled): the
    // record fails with `reason` (a network failure, or `kind`) and keeps its
    // temporary file for the resume. No effect on a record that is not running.
    void Abandon(const std::string& reason, DownloadFailure kind = DownloadFailure::Network);

    // Copies a file through a 1024-byte buffer; the destination is created or
    // truncated. Throws std::system_error when either file cannot be used.
    static void CopyFileUsingFileStream(const std::string& sourceFilePath, const std::string& destFilePath);

    // Why this record's name, save path or hash could make it write outside
    // its folder; absent when the record is safe.
    std::optional<std::string> UnsafeTarget() const;

  private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    void CheckError();
    bool OpenStream();
    void Fail(const std::string& text, DownloadFailure kind);
    // A failed file operation with `number` (errno): why, and its kind.
    void FailFile(const std::string& what, int number);
    // Writes what the stream still buffers; false (after FailFile) when that fails.
    bool FlushStream();

    std::shared_ptr<engine::WebRequest> _request;
    std::unique_ptr<std::FILE, FileCloser> _stream;
    bool _running = false;
    bool _finished = false;
    // What the temporary file held when the request was sent.
    int64_t _resumedFrom = 0;
    // The length a body that went past `len` would have given the file
    // (a server that ignored the range); 0: none did.
    int64_t _overflowedTo = 0;
    // The checks of this transfer's bytes as they arrive; its digests live
    // from Start() to the check.
    ContentCheck _check;
};

}  // namespace rovane::launcher
