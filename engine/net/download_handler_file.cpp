/*
 * Streams pieces into a stdio file opened on demand. ReceiveData and CompleteContent both go
 * through Open, which tries once and notes it in _opened, so a file dropped after a failure is not
 * opened and truncated again. _error keeps the first failure.
 */
#include "engine/net/download_handler_file.h"

#include <cerrno>
#include <cstring>

#include "base/format.h"

namespace rovane::engine {

DownloadHandlerFile::DownloadHandlerFile(std::string path, bool append)
    : _path(std::move(path)), _append(append) {}

DownloadHandlerFile::~DownloadHandlerFile() = default;

bool DownloadHandlerFile::Open() {
    if (_opened) return static_cast<bool>(_file);
    _opened = true;
    _file.reset(std::fopen(_path.c_str(), _append ? "ab" : "wb"));
    if (!_file) _error = base::Format("Cannot open {0}: {1}", _path, std::strerror(errno));
    return static_cast<bool>(_file);
}

void DownloadHandlerFile::Close() {
    if (!_file) return;
    // fclose flushes what stdio still buffers, so a full disk may show only here. release() comes
    // first, or the deleter would close the file twice.
    if (std::fclose(_file.release()) != 0 && _error.empty()) {
        _error = base::Format("Cannot write {0}: {1}", _path, std::strerror(errno));
    }
}

bool DownloadHandlerFile::ReceiveData(const uint8_t* data, int dataLength) {
    if (!Open()) return false;
    if (dataLength <= 0) return true;
    // Tested before writing: with maxBytes 100 and 90 received, a piece of 20 makes 110, and none
    // of it is written.
    if (maxBytes > 0 && _received + dataLength > maxBytes) {
        _error = base::Format("The body of {0} is larger than {1} bytes", _path, maxBytes);
        _file.reset();
        return false;
    }
    if (std::fwrite(data, 1, static_cast<size_t>(dataLength), _file.get()) !=
        static_cast<size_t>(dataLength)) {
        _error = base::Format("Cannot write {0}: {1}", _path, std::strerror(errno));
        _file.reset();
        return false;
    }
    _received += dataLength;
    return true;
}

void DownloadHandlerFile::ReceiveContentLength(int64_t contentLength) {
    _contentLength = contentLength;
}

void DownloadHandlerFile::CompleteContent() {
    Open();
    Close();
    _complete = true;
}

float DownloadHandlerFile::GetProgress() {
    if (_complete) return 1.0f;
    if (_contentLength <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(_received) / static_cast<double>(_contentLength));
}

}  // namespace rovane::engine
