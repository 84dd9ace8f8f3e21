#include "launcher/download.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/concat.h"
#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/net/web_request.h"
#include "formats/record_paths.h"
#include "formats/utility.h"
#include "launcher/cache_safe_url.h"
#include "launcher/mirror_list.h"
#include "launcher/string_extension.h"
#include "launcher/versions.h"

namespace rovane::launcher {
namespace {

namespace fs = std::filesystem;

constexpr size_t STREAM_BUFFER = 256 * 1024;

bool HasParentSegment(std::string_view path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

DownloadFailure FileFailureKind(int number) {
    return number == ENOSPC || number == EDQUOT ? DownloadFailure::DiskFull : DownloadFailure::File;
}

// The kind of a failure that the request reports (while the body of an
// error answer still arrives, the request is not done yet).
DownloadFailure RequestFailureKind(const engine::WebRequest& request) {
    return request.responseCode() >= 400 ? DownloadFailure::Server : DownloadFailure::Network;
}

// The C# text of a delegate is its type name; ours says what it is.
std::string CallbackText(const std::function<void(Download&)>& callback) {
    return callback ? "Action<Download>" : "";
}

}  // namespace

Download::~Download() {
    Dispose();
}

std::string Download::tempPath() const {
    const size_t slash = savePath.find_last_of("/\\");
    return base::Concat(
        slash == std::string::npos ? std::string_view() : std::string_view(savePath).substr(0, slash), "/",
        hash);
}

std::string Download::ToString() const {
    return base::Format("{0}, size:{1}, hash:{2}", url, len, hash);
}

std::optional<std::string> Download::UnsafeTarget() const {
    if (!formats::detail::IsSafeRecordName(name)) {
        return base::Format(
            "Refused the download of '{0}': a file name must be a relative file path inside its folder.",
            name);
    }
    if (savePath.empty() || HasParentSegment(savePath) || savePath.find('\0') != std::string::npos) {
        return base::Format("Refused the download of '{0}': the save path '{1}' leaves its folder.", name,
                            savePath);
    }
    if (hash.empty() || hash == "." || hash == ".." ||
        hash.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
        return base::Format("Refused the download of '{0}': the hash '{1}' is not a file name.", name, hash);
    }
    return std::nullopt;
}

void Download::Fail(const std::string& text, DownloadFailure kind) {
    error = text;
    failure = kind;
    base::Debug::LogError(base::Format("Download Error: {0}, filename:{1}", error, name));
}

void Download::FailFile(const std::string& what, int number) {
    Fail(base::Format("{0} {1}: {2}", what, tempPath(), std::strerror(number)), FileFailureKind(number));
}

bool Download::FlushStream() {
    if (!_stream || std::fflush(_stream.get()) == 0) return true;
    FailFile("Cannot write", errno);
    return false;
}

bool Download::OpenStream() {
    std::string path = tempPath();
    // Append mode keeps what an earlier transfer left and writes at its end.
    _stream.reset(std::fopen(path.c_str(), "ab"));
    if (!_stream && errno == ENOENT) {
        // The folder is made only when it is missing, not looked at for every file.
        std::error_code ignored;
        fs::create_directories(base::FolderPart(savePath), ignored);
        _stream.reset(std::fopen(path.c_str(), "ab"));
    }
    if (!_stream) return false;
    std::setvbuf(_stream.get(), nullptr, _IOFBF, STREAM_BUFFER);
    return true;
}

void Download::Start() {
    base::Debug::Log("Start");
    if (_running) return;
    error.clear();
    failure = DownloadFailure::None;
    refused = false;
    _running = true;
    _finished = false;
    if (mirrors) {
        mirror = mirrors->Choose(mirror);
        url = mirrors->Url(mirror, serverPath);
    }
    if (auto unsafe = UnsafeTarget()) {
        Fail(*unsafe, DownloadFailure::File);
        Dispose();
        return;
    }
    if (!OpenStream()) {
        FailFile("Cannot open", errno);
        Dispose();
        return;
    }
    // The stream opened at the end of what the file holds: its position is
    // the file's length, with no look at the file by its path.
    const long held = std::ftell(_stream.get());
    position = held > 0 ? held : 0;
    _resumedFrom = position;
    _overflowedTo = 0;
    _check.sha256 = sha256;
    try {
        _check.Begin(tempPath(), std::min(position, len));
    } catch (const std::exception& thrown) {
        Fail(base::ExceptionText(thrown), DownloadFailure::File);
        Dispose();
        return;
    }
    if (position >= len) {
        base::Debug::Log(base::Concat("Complete Download：", url, ", size:", position));
        Complete(false);
        return;
    }
    // The record's content hash in the query: a cache keyed by the URL never
    // answers a changed file with its old bytes.
    _request = engine::WebRequest::Get(CacheSafeUrl::ForRecord(url, hash));
    _request->SetRequestHeader("Range", base::Concat("bytes=", position, "-"));
    _request->SetBandwidthCap(bandwidthCap);
    _request->SetDownloadHandler(shared_from_this());
    try {
        _request->SendWebRequest();
    } catch (...) {
        Dispose();
        throw;
    }
    base::Debug::Log(base::Concat("Start Download：", url, ", size:", position));
}

bool Download::ReceiveData(const uint8_t* buffer, int dataLength) {
    if (!_request) return false;
    if (_request->error().empty()) {
        // Bytes past the record's length can only be wrong: what fits is
        // kept (the file then holds the whole length and is checked at the
        // restart), and the transfer ends at once as a failure.
        const bool overflow = dataLength > 0 && position + dataLength > len;
        if (overflow) dataLength = static_cast<int>(std::max<int64_t>(0, len - position));
        if (_stream && dataLength > 0) {
            const size_t length = static_cast<size_t>(dataLength);
            int fault = writeFault ? writeFault(*this, length) : 0;
            if (fault == 0 && std::fwrite(buffer, 1, length, _stream.get()) != length) fault = errno;
            if (fault != 0) {
                // A full disk must not pass for a short transfer: fail with
                // why, and keep what was written for a resume.
                FailFile("Cannot write", fault);
                Complete(true);
                return false;
            }
        }
        if (dataLength > 0) _check.Feed(std::span<const uint8_t>(buffer, static_cast<size_t>(dataLength)));
        position += dataLength;
        base::Debug::Log(base::Concat("File Saved: ", name, ",", tempPath(), " size: ", dataLength));
        if (overflow) {
            if (_resumedFrom > 0 && _request->responseCode() == 200) {
                // The server ignored the range and sent the whole file after
                // the part already held: the file fails its check as the
                // length it would have had, and goes.
                const auto announced = _request->GetResponseHeader("Content-Length");
                const int64_t whole = announced ? StringExtension::Int64Value(*announced) : 0;
                _overflowedTo = _resumedFrom + std::max(whole, position - _resumedFrom + 1);
                Complete(false);
                return false;
            }
            Fail(base::Format(
                     "Download file length exception: the server sent more than the file's {0} bytes", len),
                 DownloadFailure::Verification);
            Complete(true);
            return false;
        }
        return _running;
    }
    Fail(_request->error(), RequestFailureKind(*_request));
    Complete(false);
    return true;
}

void Download::ReceiveContentLength(int64_t contentLength) {
    base::Debug::Log(base::Concat("ReceiveContentLength: ", contentLength));
}

void Download::CompleteContent() {
    // A transfer that broke off (connection lost, cut, timed out) keeps what it
    // wrote, as a stop does, so the restart resumes with a byte range instead
    // of fetching the whole file again; a wrong body is still caught when the
    // file is complete.
    if (_request && _request->result() == engine::WebRequest::Result::ConnectionError) {
        Fail(_request->error(), DownloadFailure::Network);
        Complete(true);
        return;
    }
    // An error answer without a body (a bare 404) reaches no ReceiveData:
    // its status is the failure, not the check of an empty file.
    if (_request && error.empty() && !_request->error().empty())
        Fail(_request->error(), RequestFailureKind(*_request));
    Complete(false);
}

float Download::GetProgress() {
    if (len <= 0) return 1.0f;
    return static_cast<float>(position) / static_cast<float>(len);
}

void Download::Update() {
    if (!_running || !_request) return;
    uint64_t received = _request->downloadedBytes();
    // The bytes the temporary file held before this request count as well:
    // the manager's progress is `size` (what was missing when the record was
    // added) plus each record's `position` minus `len`, which would go below
    // zero for a resumed file if they were left out.
    position = _resumedFrom + static_cast<int64_t>(received);
    if (_request->isDone() && received < static_cast<uint64_t>(len)) {
        error = "unknown error: downloadedBytes < len";
        failure = DownloadFailure::Network;
    }
    if (!_request->error().empty()) {
        error = _request->error();
        failure = RequestFailureKind(*_request);
    }
}

void Download::Abandon(const std::string& reason, DownloadFailure kind) {
    if (!_running) return;
    Fail(reason, kind);
    Complete(true);
}

void Download::Retry() {
    Dispose();
    Start();
}

void Download::Complete(bool stop) {
    base::Debug::Log("Complete: " + name + " tmp: " + tempPath());
    // What the stream still holds goes to the file first; when that fails
    // (a full disk), the file keeps what reached it, for a resume.
    if (!FlushStream()) stop = true;
    Dispose();
    if (stop) {
        _check.End();
        return;
    }
    CheckError();
}

void Download::Dispose() {
    _stream.reset();
    if (_request) {
        auto request = std::move(_request);
        request->Dispose();  // aborts a running transfer and releases this receiver
    }
    _running = false;
    _finished = true;
}

void Download::CheckError() {
    std::string path = tempPath();
    // One look at the file: a missing one (or a folder) has no length.
    const auto length = base::FileLength(path);
    if (!length) {
        _check.End();
        error = "文件不存在";
        failure = DownloadFailure::Verification;
        base::Debug::LogError(base::Format("File not exist: {0}", path));
        return;
    }
    if (error.empty()) {
        try {
            // A body that went past the record counts as the length it had.
            const int64_t arrived = _overflowedTo > 0 ? _overflowedTo : *length;
            if (arrived != len) error = base::Concat("Download file length exception:", arrived);
            // From the bytes as they arrived; the file is read only when it
            // was not streamed (complete before the transfer) or changed.
            if (Versions::verifyBy == VerifyBy::Hash &&
                !formats::Utility::VerifyCrc32Hash(_check.Crc32Text(path, *length), hash))
                error = "Download File Hash Excepton: " + hash;
            if (error.empty()) {
                if (auto why = _check.Verify(name, path, *length)) {
                    error = *why;
                    refused = true;
                    base::Debug::LogError(error);
                }
            }
            if (!error.empty()) failure = DownloadFailure::Verification;
        } catch (const std::exception& thrown) {
            // The failure still reaches the caller; the record carries it too,
            // so the manager restarts it instead of taking a finished record
            // without an error for a success that was never reported.
            error = base::ExceptionText(thrown);
            failure = DownloadFailure::File;
            _check.End();
            throw;
        }
    }
    // This transfer's digests end with its check.
    _check.End();
    if (!error.empty()) {
        std::error_code ignored;
        fs::remove(path, ignored);
        return;
    }
    if (!staged) {
        base::Debug::Log(base::Concat("Delete: ", path, ", Save:", savePath));
        try {
            fs::rename(path, savePath);
        } catch (const fs::filesystem_error& thrown) {
            // The file stays for the restart; success is not reported for a file
            // that is not in place.
            error = base::ExceptionText(thrown);
            failure = FileFailureKind(thrown.code().value());
            base::Debug::LogError("Copy Failed: " + error);
            return;
        }
    }
    base::Debug::Log(base::Concat("Complete Download：", url, ", completed ", CallbackText(completed)));
    if (completed) {
        auto callback = std::move(completed);
        completed = nullptr;
        callback(*this);
    }
}

std::shared_ptr<Download> Download::Clone() const {
    return std::make_shared<Download>(static_cast<const DownloadSettings&>(*this));
}

void Download::CopyFileUsingFileStream(const std::string& sourceFilePath, const std::string& destFilePath) {
    std::unique_ptr<std::FILE, FileCloser> source(std::fopen(sourceFilePath.c_str(), "rb"));
    if (!source) throw std::system_error(errno, std::generic_category(), "Cannot open " + sourceFilePath);
    std::unique_ptr<std::FILE, FileCloser> destination(std::fopen(destFilePath.c_str(), "wb"));
    if (!destination)
        throw std::system_error(errno, std::generic_category(), "Cannot create " + destFilePath);
    char buffer[1024];
    while (true) {
        size_t read = std::fread(buffer, 1, sizeof(buffer), source.get());
        if (read == 0) break;
        if (std::fwrite(buffer, 1, read, destination.get()) != read) {
            throw std::system_error(errno, std::generic_category(), "Cannot write " + destFilePath);
        }
    }
    if (std::ferror(source.get()))
        throw std::system_error(errno, std::generic_category(), "Cannot read " + sourceFilePath);
    if (std::fclose(destination.release()) != 0) {
        throw std::system_error(errno, std::generic_category(), "Cannot write " + destFilePath);
    }
}

}  // namespace rovane::launcher
